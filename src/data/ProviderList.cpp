#include "data/ProviderList.h"

#include "data/CsvProvider.h"
#include "data/ExcelProvider.h"
#include "data/SqliteProvider.h"

namespace TarelBarcode::Data {

const std::vector<const IDataProvider*>& Providers()
{
    static const CsvProvider csv;
    static const ExcelProvider excel;
    static const SqliteProvider sqlite;
    static const std::vector<const IDataProvider*> list{&csv, &excel, &sqlite};
    return list;
}

}  // namespace TarelBarcode::Data
