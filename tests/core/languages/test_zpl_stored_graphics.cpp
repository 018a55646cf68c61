#include "core/languages/ZplStoredGraphics.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

namespace {
const QString logo = QStringLiteral("^GFA,4,4,2,FFFF\n:");
const QString mark = QStringLiteral("^GFA,2,2,1,F0\n");
QString Row(const QString& body)
{
    return QStringLiteral("^XA\n") + body + QStringLiteral("^PQ1\n^XZ\n");
}
}  // namespace

TEST(ZplStoredGraphics, PicturesUsedOnceStayInline)
{
    int32_t count = -1;
    const QStringList rows{Row(QStringLiteral("^FO0,0") + logo + QStringLiteral("^FS\n")),
                           Row(QStringLiteral("^FO0,0^FDa^FS\n"))};
    EXPECT_EQ(ZplStoredGraphics::Hoist(rows, count), rows.join(QString()));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ZplStoredGraphics::Hoist({}, count), QString());
    EXPECT_EQ(count, 0);
}

TEST(ZplStoredGraphics, RepeatedPicturesAreStoredRecalledAndDeleted)
{
    const QStringList rows{
        Row(QStringLiteral("^FO0,0") + logo + QStringLiteral("^FS\n^FO9,9") + mark + QStringLiteral("^FS\n")),
        Row(QStringLiteral("^FO50,7") + logo + QStringLiteral("^FS\n") + QStringLiteral("^FO1,1") + mark
            + QStringLiteral("^FS\n")),
        Row(QStringLiteral("^FO3,3^GFA,2,2,1,0F\n^FS\n")),
    };
    int32_t count = 0;
    const QString job = ZplStoredGraphics::Hoist(rows, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(job,
              QStringLiteral("~DGR:TRL1.GRF,4,2,FFFF\n:\n"
                             "~DGR:TRL2.GRF,2,1,F0\n"
                             "^XA\n^FO0,0^XGR:TRL1.GRF,1,1^FS\n^FO9,9^XGR:TRL2.GRF,1,1^FS\n^PQ1\n^XZ\n"
                             "^XA\n^FO50,7^XGR:TRL1.GRF,1,1^FS\n^FO1,1^XGR:TRL2.GRF,1,1^FS\n^PQ1\n^XZ\n"
                             "^XA\n^FO3,3^GFA,2,2,1,0F\n^FS\n^PQ1\n^XZ\n"
                             "^XA\n^IDR:TRL1.GRF^FS\n^IDR:TRL2.GRF^FS\n^XZ\n"));
}
