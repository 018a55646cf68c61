^XA
^CI28
^PW1680
^LL2376
^LH0,0
^FO77,152^A0N,55,55^FDSra. Nombre Apellido^FS
^FO77,237^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO77,292^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO77,353^A0N,30,30^FDTel. 2200-0000^FS
^FO890,152^A0N,55,55^FDSra. Nombre Apellido^FS
^FO890,237^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO890,292^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO890,353^A0N,30,30^FDTel. 2200-0000^FS
^FO77,456^A0N,55,55^FDSra. Nombre Apellido^FS
^FO77,542^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO77,597^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO77,658^A0N,30,30^FDTel. 2200-0000^FS
^FO890,456^A0N,55,55^FDSra. Nombre Apellido^FS
^FO890,542^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO890,597^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO890,658^A0N,30,30^FDTel. 2200-0000^FS
^FO77,761^A0N,55,55^FDSra. Nombre Apellido^FS
^FO77,847^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO77,901^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO77,962^A0N,30,30^FDTel. 2200-0000^FS
^FO890,761^A0N,55,55^FDSra. Nombre Apellido^FS
^FO890,847^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO890,901^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO890,962^A0N,30,30^FDTel. 2200-0000^FS
^FO77,1066^A0N,55,55^FDSra. Nombre Apellido^FS
^FO77,1151^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO77,1206^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO77,1267^A0N,30,30^FDTel. 2200-0000^FS
^FO890,1066^A0N,55,55^FDSra. Nombre Apellido^FS
^FO890,1151^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO890,1206^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO890,1267^A0N,30,30^FDTel. 2200-0000^FS
^FO77,1371^A0N,55,55^FDSra. Nombre Apellido^FS
^FO77,1456^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO77,1511^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO77,1572^A0N,30,30^FDTel. 2200-0000^FS
^FO890,1371^A0N,55,55^FDSra. Nombre Apellido^FS
^FO890,1456^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO890,1511^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO890,1572^A0N,30,30^FDTel. 2200-0000^FS
^FO77,1676^A0N,55,55^FDSra. Nombre Apellido^FS
^FO77,1761^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO77,1816^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO77,1877^A0N,30,30^FDTel. 2200-0000^FS
^FO890,1676^A0N,55,55^FDSra. Nombre Apellido^FS
^FO890,1761^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO890,1816^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO890,1877^A0N,30,30^FDTel. 2200-0000^FS
^FO77,1980^A0N,55,55^FDSra. Nombre Apellido^FS
^FO77,2066^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO77,2121^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO77,2182^A0N,30,30^FDTel. 2200-0000^FS
^FO890,1980^A0N,55,55^FDSra. Nombre Apellido^FS
^FO890,2066^A0N,34,34^FDAvenida Central #123, Col. Escalón^FS
^FO890,2121^A0N,37,37^FDSan Salvador, El Salvador^FS
^FO890,2182^A0N,30,30^FDTel. 2200-0000^FS
^PQ1
^XZ
