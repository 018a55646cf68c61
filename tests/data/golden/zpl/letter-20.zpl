^XA
^CI28
^PW1727
^LL2235
^LH0,0
^FO72,122^A0N,37,37^FDSra. Nombre Apellido^FS
^FO72,179^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO72,215^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO72,256^A0N,20,20^FDTel. 2200-0000^FS
^FO923,122^A0N,37,37^FDSra. Nombre Apellido^FS
^FO923,179^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO923,215^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO923,256^A0N,20,20^FDTel. 2200-0000^FS
^FO72,325^A0N,37,37^FDSra. Nombre Apellido^FS
^FO72,382^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO72,419^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO72,459^A0N,20,20^FDTel. 2200-0000^FS
^FO923,325^A0N,37,37^FDSra. Nombre Apellido^FS
^FO923,382^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO923,419^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO923,459^A0N,20,20^FDTel. 2200-0000^FS
^FO72,528^A0N,37,37^FDSra. Nombre Apellido^FS
^FO72,585^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO72,622^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO72,662^A0N,20,20^FDTel. 2200-0000^FS
^FO923,528^A0N,37,37^FDSra. Nombre Apellido^FS
^FO923,585^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO923,622^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO923,662^A0N,20,20^FDTel. 2200-0000^FS
^FO72,732^A0N,37,37^FDSra. Nombre Apellido^FS
^FO72,788^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO72,825^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO72,866^A0N,20,20^FDTel. 2200-0000^FS
^FO923,732^A0N,37,37^FDSra. Nombre Apellido^FS
^FO923,788^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO923,825^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO923,866^A0N,20,20^FDTel. 2200-0000^FS
^FO72,935^A0N,37,37^FDSra. Nombre Apellido^FS
^FO72,992^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO72,1028^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO72,1069^A0N,20,20^FDTel. 2200-0000^FS
^FO923,935^A0N,37,37^FDSra. Nombre Apellido^FS
^FO923,992^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO923,1028^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO923,1069^A0N,20,20^FDTel. 2200-0000^FS
^FO72,1138^A0N,37,37^FDSra. Nombre Apellido^FS
^FO72,1195^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO72,1231^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO72,1272^A0N,20,20^FDTel. 2200-0000^FS
^FO923,1138^A0N,37,37^FDSra. Nombre Apellido^FS
^FO923,1195^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO923,1231^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO923,1272^A0N,20,20^FDTel. 2200-0000^FS
^FO72,1341^A0N,37,37^FDSra. Nombre Apellido^FS
^FO72,1398^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO72,1435^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO72,1475^A0N,20,20^FDTel. 2200-0000^FS
^FO923,1341^A0N,37,37^FDSra. Nombre Apellido^FS
^FO923,1398^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO923,1435^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO923,1475^A0N,20,20^FDTel. 2200-0000^FS
^FO72,1544^A0N,37,37^FDSra. Nombre Apellido^FS
^FO72,1601^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO72,1638^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO72,1678^A0N,20,20^FDTel. 2200-0000^FS
^FO923,1544^A0N,37,37^FDSra. Nombre Apellido^FS
^FO923,1601^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO923,1638^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO923,1678^A0N,20,20^FDTel. 2200-0000^FS
^FO72,1748^A0N,37,37^FDSra. Nombre Apellido^FS
^FO72,1804^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO72,1841^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO72,1882^A0N,20,20^FDTel. 2200-0000^FS
^FO923,1748^A0N,37,37^FDSra. Nombre Apellido^FS
^FO923,1804^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO923,1841^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO923,1882^A0N,20,20^FDTel. 2200-0000^FS
^FO72,1951^A0N,37,37^FDSra. Nombre Apellido^FS
^FO72,2008^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO72,2044^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO72,2085^A0N,20,20^FDTel. 2200-0000^FS
^FO923,1951^A0N,37,37^FDSra. Nombre Apellido^FS
^FO923,2008^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO923,2044^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO923,2085^A0N,20,20^FDTel. 2200-0000^FS
^PQ1
^XZ
