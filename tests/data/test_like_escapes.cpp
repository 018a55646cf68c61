#include "data/AccessProvider.h"
#include "data/MySqlProvider.h"
#include "data/OdbcProvider.h"
#include "data/SqlServerProvider.h"
#include "data/SqliteProvider.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;

TEST(SqlDialects, TheLikeEscapeCharacterItselfIsEscaped)
{
    // A filter value holding the dialect's own escape character matches that character, not
    // what follows it.
    const SqlServerProvider sqlServer;
    const MySqlProvider mySql;
    const SqliteProvider sqlite;
    const AccessProvider access;
    const OdbcProvider odbc;
    struct Case {
        const DbProvider* provider;
        DataFilterOperator op;
        const char* value;
        const char* parameter;
    };
    const Case cases[] = {
        {&sqlServer, DataFilterOperator::Contains, "a[b]", "%a[[]b]%"},
        {&sqlServer, DataFilterOperator::StartsWith, "[", "[[]%"},
        {&mySql, DataFilterOperator::Contains, "a\\b", "%a\\\\b%"},
        {&mySql, DataFilterOperator::StartsWith, "\\", "\\\\%"},
        {&sqlite, DataFilterOperator::Contains, "a\\b", "%a\\\\b%"},
        {&sqlite, DataFilterOperator::StartsWith, "\\", "\\\\%"},
        {&access, DataFilterOperator::Contains, "a[b]", "%a[[]b]%"},
        {&access, DataFilterOperator::StartsWith, "[", "[[]%"},
        {&odbc, DataFilterOperator::Contains, "a!b!!", "%a!!b!!!!%"},
        {&odbc, DataFilterOperator::StartsWith, "!", "!!%"},
    };
    for (const Case& c : cases) {
        QStringList parameters;
        c.provider->Condition({QStringLiteral("F"), c.op, QString::fromUtf8(c.value), FilterJoin::And}, parameters);
        EXPECT_EQ(parameters, QStringList{QString::fromUtf8(c.parameter)})
            << EnumName(c.provider->Kind()).toStdString() << " " << c.value;
    }
}
