^XA
^CI28
^PW1727
^LL2235
^LH0,0
^FO72,196^A0N,49,49^FDSra. Nombre Apellido^FS
^FO72,272^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO72,321^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO72,375^A0N,27,27^FDTel. 2200-0000^FS
^FO923,196^A0N,49,49^FDSra. Nombre Apellido^FS
^FO923,272^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO923,321^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO923,375^A0N,27,27^FDTel. 2200-0000^FS
^FO72,467^A0N,49,49^FDSra. Nombre Apellido^FS
^FO72,543^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO72,592^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO72,646^A0N,27,27^FDTel. 2200-0000^FS
^FO923,467^A0N,49,49^FDSra. Nombre Apellido^FS
^FO923,543^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO923,592^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO923,646^A0N,27,27^FDTel. 2200-0000^FS
^FO72,738^A0N,49,49^FDSra. Nombre Apellido^FS
^FO72,814^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO72,863^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO72,917^A0N,27,27^FDTel. 2200-0000^FS
^FO923,738^A0N,49,49^FDSra. Nombre Apellido^FS
^FO923,814^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO923,863^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO923,917^A0N,27,27^FDTel. 2200-0000^FS
^FO72,1009^A0N,49,49^FDSra. Nombre Apellido^FS
^FO72,1085^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO72,1134^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO72,1188^A0N,27,27^FDTel. 2200-0000^FS
^FO923,1009^A0N,49,49^FDSra. Nombre Apellido^FS
^FO923,1085^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO923,1134^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO923,1188^A0N,27,27^FDTel. 2200-0000^FS
^FO72,1280^A0N,49,49^FDSra. Nombre Apellido^FS
^FO72,1356^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO72,1405^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO72,1459^A0N,27,27^FDTel. 2200-0000^FS
^FO923,1280^A0N,49,49^FDSra. Nombre Apellido^FS
^FO923,1356^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO923,1405^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO923,1459^A0N,27,27^FDTel. 2200-0000^FS
^FO72,1551^A0N,49,49^FDSra. Nombre Apellido^FS
^FO72,1627^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO72,1676^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO72,1730^A0N,27,27^FDTel. 2200-0000^FS
^FO923,1551^A0N,49,49^FDSra. Nombre Apellido^FS
^FO923,1627^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO923,1676^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO923,1730^A0N,27,27^FDTel. 2200-0000^FS
^FO72,1822^A0N,49,49^FDSra. Nombre Apellido^FS
^FO72,1898^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO72,1947^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO72,2001^A0N,27,27^FDTel. 2200-0000^FS
^FO923,1822^A0N,49,49^FDSra. Nombre Apellido^FS
^FO923,1898^A0N,30,30^FDAvenida Central #123, Col. Escalón^FS
^FO923,1947^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO923,2001^A0N,27,27^FDTel. 2200-0000^FS
^PQ1
^XZ
