#include "data/CsvProvider.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

TEST(CsvProvider, AQuoteAfterTheClosingQuoteIsText)
{
    // Once a quoted part has closed, a later quote in the same field is an ordinary character:
    // it neither reopens quoting nor hides the delimiter or line break after it.
    struct Case {
        const char* name;
        const char* text;
        QList<QStringList> expected;
    };
    const Case cases[] = {
        {"a quote after text after the closing quote", "\"ab\"c\"d;e", {Row({"abc\"d", "e"})}},
        {"the late quote does not hold the line break", "\"ab\"c\"d\nx;y", {Row({"abc\"d"}), Row({"x", "y"})}},
        {"a doubled quote after the closing quote stays two", "\"a\"b\"\"c;d", {Row({"ab\"\"c", "d"})}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comillas.csv"));
    for (const Case& c : cases) {
        EXPECT_EQ(CsvProvider::Split(QString::fromUtf8(c.text), u';'), c.expected) << c.name;
        // Read in pieces the same fields come out, wherever a piece ends.
        WriteFile(path, QByteArray("h1;h2\n") + c.text);
        DataReadRequest request;
        request.Binding.Connection->FilePath = path;
        request.Binding.Connection->Delimiter = QStringLiteral(";");
        for (const qint64 piece : {1, 2, 3, 64}) {
            const DataTableResult read = CsvProvider(64 << 20, piece).Read(request, {});
            QList<QStringList> expected = c.expected;
            for (QStringList& row : expected)
                while (row.size() < 2) row.append(QString());
            EXPECT_EQ(read.Rows, expected) << c.name << ", pieces of " << piece;
        }
    }
}
