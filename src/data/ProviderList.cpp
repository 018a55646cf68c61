/*
 * Keeps one process-wide list of data providers, built on the first call to either public function
 * and shared by both.
 */
#include "data/ProviderList.h"

#include "data/AccessProvider.h"
#include "data/CsvProvider.h"
#include "data/ExcelProvider.h"
#include "data/MySqlProvider.h"
#include "data/OdbcProvider.h"
#include "data/SqlServerProvider.h"
#include "data/SqliteProvider.h"

#include <algorithm>

namespace TarelBarcode::Data {

namespace {

std::vector<const IDataProvider*>& List()
{
    // Declared before list, these are destroyed after it, so its pointers to them stay valid.
    static const CsvProvider csv;
    static const ExcelProvider excel;
    static const SqliteProvider sqlite;
    static const AccessProvider access;
    static const SqlServerProvider sqlServer;
    static const MySqlProvider mySql;
    static const OdbcProvider odbc;
    static std::vector<const IDataProvider*> list{&csv, &excel, &sqlite, &access, &sqlServer, &mySql, &odbc};
    return list;
}

}  // namespace

const std::vector<const IDataProvider*>& Providers()
{
    return List();
}

void RegisterProvider(const IDataProvider& provider)
{
    auto& list = List();
    const auto sameKind = [&provider](const IDataProvider* p) { return p->Kind() == provider.Kind(); };
    // Only the address is stored, so provider must outlive the list's use. A second provider of
    // kind Odbc, say, is dropped because odbc is already listed.
    if (std::ranges::none_of(list, sameKind)) list.push_back(&provider);
}

}  // namespace TarelBarcode::Data
