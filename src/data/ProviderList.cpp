#include "data/ProviderList.h"

#include "data/AccessProvider.h"
#include "data/CsvProvider.h"
#include "data/ExcelProvider.h"
#include "data/MySqlProvider.h"
#include "data/OdbcProvider.h"
#include "data/SqlServerProvider.h"
#include "data/SqliteProvider.h"

namespace TarelBarcode::Data {

const std::vector<const IDataProvider*>& Providers()
{
    static const CsvProvider csv;
    static const ExcelProvider excel;
    static const SqliteProvider sqlite;
    static const AccessProvider access;
    static const SqlServerProvider sqlServer;
    static const MySqlProvider mySql;
    static const OdbcProvider odbc;
    // IBM i sources have no provider on this system: they report DataProviderUnavailable.
    static const std::vector<const IDataProvider*> list{&csv, &excel, &sqlite, &access, &sqlServer, &mySql, &odbc};
    return list;
}

}  // namespace TarelBarcode::Data
