^XA
^CI28
^PW1727
^LL2235
^LH0,0
^FO65,122^A0N,37,37^FDSra. Nombre Apellido^FS
^FO65,179^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO65,215^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO65,256^A0N,20,20^FDTel. 2200-0000^FS
^FO624,122^A0N,37,37^FDSra. Nombre Apellido^FS
^FO624,179^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO624,215^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO624,256^A0N,20,20^FDTel. 2200-0000^FS
^FO1182,122^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1182,179^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO1182,215^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO1182,256^A0N,20,20^FDTel. 2200-0000^FS
^FO65,325^A0N,37,37^FDSra. Nombre Apellido^FS
^FO65,382^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO65,419^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO65,459^A0N,20,20^FDTel. 2200-0000^FS
^FO624,325^A0N,37,37^FDSra. Nombre Apellido^FS
^FO624,382^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO624,419^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO624,459^A0N,20,20^FDTel. 2200-0000^FS
^FO1182,325^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1182,382^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO1182,419^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO1182,459^A0N,20,20^FDTel. 2200-0000^FS
^FO65,528^A0N,37,37^FDSra. Nombre Apellido^FS
^FO65,585^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO65,622^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO65,662^A0N,20,20^FDTel. 2200-0000^FS
^FO624,528^A0N,37,37^FDSra. Nombre Apellido^FS
^FO624,585^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO624,622^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO624,662^A0N,20,20^FDTel. 2200-0000^FS
^FO1182,528^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1182,585^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO1182,622^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO1182,662^A0N,20,20^FDTel. 2200-0000^FS
^FO65,732^A0N,37,37^FDSra. Nombre Apellido^FS
^FO65,788^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO65,825^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO65,866^A0N,20,20^FDTel. 2200-0000^FS
^FO624,732^A0N,37,37^FDSra. Nombre Apellido^FS
^FO624,788^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO624,825^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO624,866^A0N,20,20^FDTel. 2200-0000^FS
^FO1182,732^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1182,788^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO1182,825^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO1182,866^A0N,20,20^FDTel. 2200-0000^FS
^FO65,935^A0N,37,37^FDSra. Nombre Apellido^FS
^FO65,992^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO65,1028^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO65,1069^A0N,20,20^FDTel. 2200-0000^FS
^FO624,935^A0N,37,37^FDSra. Nombre Apellido^FS
^FO624,992^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO624,1028^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO624,1069^A0N,20,20^FDTel. 2200-0000^FS
^FO1182,935^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1182,992^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO1182,1028^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO1182,1069^A0N,20,20^FDTel. 2200-0000^FS
^FO65,1138^A0N,37,37^FDSra. Nombre Apellido^FS
^FO65,1195^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO65,1231^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO65,1272^A0N,20,20^FDTel. 2200-0000^FS
^FO624,1138^A0N,37,37^FDSra. Nombre Apellido^FS
^FO624,1195^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO624,1231^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO624,1272^A0N,20,20^FDTel. 2200-0000^FS
^FO1182,1138^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1182,1195^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO1182,1231^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO1182,1272^A0N,20,20^FDTel. 2200-0000^FS
^FO65,1341^A0N,37,37^FDSra. Nombre Apellido^FS
^FO65,1398^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO65,1435^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO65,1475^A0N,20,20^FDTel. 2200-0000^FS
^FO624,1341^A0N,37,37^FDSra. Nombre Apellido^FS
^FO624,1398^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO624,1435^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO624,1475^A0N,20,20^FDTel. 2200-0000^FS
^FO1182,1341^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1182,1398^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO1182,1435^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO1182,1475^A0N,20,20^FDTel. 2200-0000^FS
^FO65,1544^A0N,37,37^FDSra. Nombre Apellido^FS
^FO65,1601^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO65,1638^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO65,1678^A0N,20,20^FDTel. 2200-0000^FS
^FO624,1544^A0N,37,37^FDSra. Nombre Apellido^FS
^FO624,1601^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO624,1638^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO624,1678^A0N,20,20^FDTel. 2200-0000^FS
^FO1182,1544^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1182,1601^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO1182,1638^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO1182,1678^A0N,20,20^FDTel. 2200-0000^FS
^FO65,1748^A0N,37,37^FDSra. Nombre Apellido^FS
^FO65,1804^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO65,1841^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO65,1882^A0N,20,20^FDTel. 2200-0000^FS
^FO624,1748^A0N,37,37^FDSra. Nombre Apellido^FS
^FO624,1804^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO624,1841^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO624,1882^A0N,20,20^FDTel. 2200-0000^FS
^FO1182,1748^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1182,1804^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO1182,1841^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO1182,1882^A0N,20,20^FDTel. 2200-0000^FS
^FO65,1951^A0N,37,37^FDSra. Nombre Apellido^FS
^FO65,2008^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO65,2044^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO65,2085^A0N,20,20^FDTel. 2200-0000^FS
^FO624,1951^A0N,37,37^FDSra. Nombre Apellido^FS
^FO624,2008^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO624,2044^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO624,2085^A0N,20,20^FDTel. 2200-0000^FS
^FO1182,1951^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1182,2008^A0N,22,22^FDAvenida Central #123, Col. Escalón^FS
^FO1182,2044^A0N,24,24^FDSan Salvador, El Salvador^FS
^FO1182,2085^A0N,20,20^FDTel. 2200-0000^FS
^PQ1
^XZ
