^XA
^CI28
^PW1727
^LL2235
^LH0,0
^FO72,142^A0N,60,60^FDSra. Nombre Apellido^FS
^FO72,256^A0N,38,38^FDAvenida Central #123, Col. Escalón^FS
^FO72,329^A0N,49,49^FDSan Salvador, El Salvador^FS
^FO72,410^A0N,41,41^FDTel. 2200-0000^FS
^FO923,142^A0N,60,60^FDSra. Nombre Apellido^FS
^FO923,256^A0N,38,38^FDAvenida Central #123, Col. Escalón^FS
^FO923,329^A0N,49,49^FDSan Salvador, El Salvador^FS
^FO923,410^A0N,41,41^FDTel. 2200-0000^FS
^FO72,549^A0N,60,60^FDSra. Nombre Apellido^FS
^FO72,662^A0N,38,38^FDAvenida Central #123, Col. Escalón^FS
^FO72,736^A0N,49,49^FDSan Salvador, El Salvador^FS
^FO72,817^A0N,41,41^FDTel. 2200-0000^FS
^FO923,549^A0N,60,60^FDSra. Nombre Apellido^FS
^FO923,662^A0N,38,38^FDAvenida Central #123, Col. Escalón^FS
^FO923,736^A0N,49,49^FDSan Salvador, El Salvador^FS
^FO923,817^A0N,41,41^FDTel. 2200-0000^FS
^FO72,955^A0N,60,60^FDSra. Nombre Apellido^FS
^FO72,1069^A0N,38,38^FDAvenida Central #123, Col. Escalón^FS
^FO72,1142^A0N,49,49^FDSan Salvador, El Salvador^FS
^FO72,1223^A0N,41,41^FDTel. 2200-0000^FS
^FO923,955^A0N,60,60^FDSra. Nombre Apellido^FS
^FO923,1069^A0N,38,38^FDAvenida Central #123, Col. Escalón^FS
^FO923,1142^A0N,49,49^FDSan Salvador, El Salvador^FS
^FO923,1223^A0N,41,41^FDTel. 2200-0000^FS
^FO72,1361^A0N,60,60^FDSra. Nombre Apellido^FS
^FO72,1475^A0N,38,38^FDAvenida Central #123, Col. Escalón^FS
^FO72,1548^A0N,49,49^FDSan Salvador, El Salvador^FS
^FO72,1630^A0N,41,41^FDTel. 2200-0000^FS
^FO923,1361^A0N,60,60^FDSra. Nombre Apellido^FS
^FO923,1475^A0N,38,38^FDAvenida Central #123, Col. Escalón^FS
^FO923,1548^A0N,49,49^FDSan Salvador, El Salvador^FS
^FO923,1630^A0N,41,41^FDTel. 2200-0000^FS
^FO72,1768^A0N,60,60^FDSra. Nombre Apellido^FS
^FO72,1882^A0N,38,38^FDAvenida Central #123, Col. Escalón^FS
^FO72,1955^A0N,49,49^FDSan Salvador, El Salvador^FS
^FO72,2036^A0N,41,41^FDTel. 2200-0000^FS
^FO923,1768^A0N,60,60^FDSra. Nombre Apellido^FS
^FO923,1882^A0N,38,38^FDAvenida Central #123, Col. Escalón^FS
^FO923,1955^A0N,49,49^FDSan Salvador, El Salvador^FS
^FO923,2036^A0N,41,41^FDTel. 2200-0000^FS
^PQ1
^XZ
