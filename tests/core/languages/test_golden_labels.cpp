#include "ZplTestSupport.h"

#include "core/editing/StandardLabels.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "rendering/GraphicRenderer.h"

#include "support/TestPaths.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// TAREL_UPDATE_GOLDEN=1 writes the files instead of comparing; only for a deliberate change
// of printed output, with the reason in the commit.
bool Updating()
{
    return qEnvironmentVariableIntValue("TAREL_UPDATE_GOLDEN") == 1;
}

QString GoldenFolder(const IPrinterLanguage& language)
{
    return TarelBarcode::Testing::TestDataFolder() + QStringLiteral("/golden/") + language.Id();
}

QByteArray WarningLines(const QString& id, const CompileResult& r)
{
    QByteArray lines;
    for (const auto& w : r.Warnings)
        lines += (id + u' ' + EnumName(w.Code) + u' ' + w.ObjectName.value_or(QStringLiteral("-")) + u' '
                  + w.Argument.value_or(QStringLiteral("-")) + u'\n')
                     .toUtf8();
    return lines;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Raster output (whole pages as bitmaps) is kept as its digest; everything else as it goes out.
constexpr qsizetype MaxStoredBytes = 64 * 1024;

QByteArray Digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\n';
}

// Where a compile left its stored text: the first line that differs, both ways, so a failure shows
// what changed and not only which file.
std::string FirstDifference(const QByteArray& stored, const QByteArray& compiled)
{
    const QList<QByteArray> was = stored.split('\n');
    const QList<QByteArray> now = compiled.split('\n');
    const auto shown = [](const QList<QByteArray>& lines, qsizetype i) {
        return i < lines.size() ? lines[i].left(240).toStdString() : std::string("(end)");
    };
    for (qsizetype i = 0; i < std::max(was.size(), now.size()); ++i)
        if (i >= was.size() || i >= now.size() || was[i] != now[i])
            return "\n  line " + std::to_string(i + 1) + "\n  stored:   " + shown(was, i)
                + "\n  compiled: " + shown(now, i);
    return {};
}

}  // namespace

// Every standard label in every language, byte for byte, warnings included.
TEST(GoldenLabels, EveryStandardLabelInEveryLanguage)
{
    const CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
    for (const auto* language : PrinterLanguages::All()) {
        const QString folder = GoldenFolder(*language);
        if (Updating()) QDir().mkpath(folder);
        QByteArray warnings;
        for (const auto& standard : StandardLabels::All()) {
            const LabelDocument document = StandardLabels::Create(standard);
            const CompileResult r = JobCompiler::Compile(*language, document, Job(), options);
            const QString path = folder + u'/' + standard.Id + language->FileExtension();
            warnings += WarningLines(standard.Id, r);
            const bool digest = r.Data.size() > MaxStoredBytes;
            const QString stored = digest ? path + QStringLiteral(".sha256") : path;
            const QByteArray expected = digest ? Digest(r.Data) : r.Data;
            if (Updating())
                WriteAll(stored, expected);
            else {
                const QByteArray was = ReadAll(stored);
                EXPECT_TRUE(expected == was) << stored.toStdString() << FirstDifference(was, expected);
            }
        }
        const QString warningsPath = folder + QStringLiteral("/warnings.txt");
        if (Updating())
            WriteAll(warningsPath, warnings);
        else
            EXPECT_EQ(warnings.toStdString(), ReadAll(warningsPath).toStdString()) << language->Id().toStdString();
    }
}
