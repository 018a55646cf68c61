^XA
^CI28
^PW1680
^LL2376
^LH0,0
^FO83,152^A0N,37,37^FDSra. Nombre Apellido^FS
^FO83,237^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO83,292^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO83,353^A0N,30,30^FDTel. 2200-0000^FS
^FO611,152^A0N,37,37^FDSra. Nombre Apellido^FS
^FO611,237^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO611,292^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO611,353^A0N,30,30^FDTel. 2200-0000^FS
^FO1139,152^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1139,237^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO1139,292^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO1139,353^A0N,30,30^FDTel. 2200-0000^FS
^FO83,456^A0N,37,37^FDSra. Nombre Apellido^FS
^FO83,542^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO83,597^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO83,658^A0N,30,30^FDTel. 2200-0000^FS
^FO611,456^A0N,37,37^FDSra. Nombre Apellido^FS
^FO611,542^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO611,597^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO611,658^A0N,30,30^FDTel. 2200-0000^FS
^FO1139,456^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1139,542^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO1139,597^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO1139,658^A0N,30,30^FDTel. 2200-0000^FS
^FO83,761^A0N,37,37^FDSra. Nombre Apellido^FS
^FO83,847^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO83,901^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO83,962^A0N,30,30^FDTel. 2200-0000^FS
^FO611,761^A0N,37,37^FDSra. Nombre Apellido^FS
^FO611,847^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO611,901^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO611,962^A0N,30,30^FDTel. 2200-0000^FS
^FO1139,761^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1139,847^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO1139,901^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO1139,962^A0N,30,30^FDTel. 2200-0000^FS
^FO83,1066^A0N,37,37^FDSra. Nombre Apellido^FS
^FO83,1151^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO83,1206^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO83,1267^A0N,30,30^FDTel. 2200-0000^FS
^FO611,1066^A0N,37,37^FDSra. Nombre Apellido^FS
^FO611,1151^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO611,1206^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO611,1267^A0N,30,30^FDTel. 2200-0000^FS
^FO1139,1066^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1139,1151^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO1139,1206^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO1139,1267^A0N,30,30^FDTel. 2200-0000^FS
^FO83,1371^A0N,37,37^FDSra. Nombre Apellido^FS
^FO83,1456^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO83,1511^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO83,1572^A0N,30,30^FDTel. 2200-0000^FS
^FO611,1371^A0N,37,37^FDSra. Nombre Apellido^FS
^FO611,1456^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO611,1511^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO611,1572^A0N,30,30^FDTel. 2200-0000^FS
^FO1139,1371^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1139,1456^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO1139,1511^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO1139,1572^A0N,30,30^FDTel. 2200-0000^FS
^FO83,1676^A0N,37,37^FDSra. Nombre Apellido^FS
^FO83,1761^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO83,1816^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO83,1877^A0N,30,30^FDTel. 2200-0000^FS
^FO611,1676^A0N,37,37^FDSra. Nombre Apellido^FS
^FO611,1761^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO611,1816^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO611,1877^A0N,30,30^FDTel. 2200-0000^FS
^FO1139,1676^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1139,1761^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO1139,1816^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO1139,1877^A0N,30,30^FDTel. 2200-0000^FS
^FO83,1980^A0N,37,37^FDSra. Nombre Apellido^FS
^FO83,2066^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO83,2121^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO83,2182^A0N,30,30^FDTel. 2200-0000^FS
^FO611,1980^A0N,37,37^FDSra. Nombre Apellido^FS
^FO611,2066^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO611,2121^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO611,2182^A0N,30,30^FDTel. 2200-0000^FS
^FO1139,1980^A0N,37,37^FDSra. Nombre Apellido^FS
^FO1139,2066^A0N,24,24^FDAvenida Central #123, Col. Escalón^FS
^FO1139,2121^A0N,32,32^FDSan Salvador, El Salvador^FS
^FO1139,2182^A0N,30,30^FDTel. 2200-0000^FS
^PQ1
^XZ
