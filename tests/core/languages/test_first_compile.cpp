#include "core/editing/StandardLabels.h"
#include "core/languages/PrinterLanguages.h"
#include "rendering/GraphicRenderer.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;

namespace {

const char* const FreshVariable = "TAREL_FRESH_COMPILE";

}  // namespace

// Run alone in its own process by the test below: nothing has drawn a text before it.
TEST(FirstCompileHelper, CompilesTwice)
{
    if (qgetenv(FreshVariable) != "1") GTEST_SKIP() << "run in a fresh process by FirstCompile";
    const auto& escpos = *PrinterLanguages::Find(QStringLiteral("escpos"));
    for (const char* id : {"shelf-70x38", "shelf-2.25x1.25", "shelf-4x2", "letter-1"}) {
        SCOPED_TRACE(id);
        const auto* standard = StandardLabels::Find(QString::fromLatin1(id));
        ASSERT_NE(standard, nullptr);
        const LabelDocument d = StandardLabels::Create(*standard);
        const CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
        const QByteArray first = escpos.Compile(d, PrintJob{}, options).Data;
        const QByteArray second = escpos.Compile(d, PrintJob{}, options).Data;
        EXPECT_FALSE(first.isEmpty());
        EXPECT_TRUE(first == second) << "the first compile of the process prints other dots";
    }
}

// Drawn text must not depend on what the process drew before.
TEST(FirstCompile, PrintsWhatLaterCompilesPrint)
{
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(FreshVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=FirstCompileHelper.CompilesTwice")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
