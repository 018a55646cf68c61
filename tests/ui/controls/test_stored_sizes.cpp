#include "core/editing/LabelEditing.h"
#include "core/editing/StandardLabels.h"
#include "core/model/TlabSerializer.h"
#include "core/model/Units.h"
#include "import/LabelImporter.h"
#include "rendering/GraphicRenderer.h"
#include "rendering/PrintedMeasure.h"
#include "support/TestPaths.h"
#include "ui/controls/SurfaceDrawing.h"
#include "ui/controls/SurfaceGeometry.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::Controls;

namespace {

// Every standard label as the gallery makes it, and each one's printer code imported back from
// its golden output in the three languages the importer reads.
std::vector<std::pair<QString, LabelDocument>> Labels()
{
    std::vector<std::pair<QString, LabelDocument>> labels;
    for (const StandardLabel& standard : StandardLabels::All())
        labels.emplace_back(standard.Id, StandardLabels::Create(standard));
    const QString golden = Testing::TestDataFolder() + QStringLiteral("/golden/");
    for (const StandardLabel& standard : StandardLabels::All()) {
        for (const char* language : {"zpl", "tspl", "epl"}) {
            const QString name = standard.Id + u'.' + QLatin1String(language);
            QFile file(golden + QLatin1String(language) + u'/' + name);
            if (!file.open(QIODevice::ReadOnly)) continue;
            const ZplImportResult result = LabelImporter::Import(file.readAll(), 203, name);
            if (result.IsValid()) labels.emplace_back(name, *result.Document);
        }
    }
    for (auto& label : labels) LabelEditing::SyncStoredSizes(label.second, Rendering::PrintedMeasure());
    return labels;
}

// One line per text: the label, the object's name, its stored width and height.
QByteArray SizeTable(const std::vector<std::pair<QString, LabelDocument>>& labels)
{
    QByteArray table;
    for (const auto& [id, document] : labels)
        for (const LabelObject* object : SurfaceGeometry::Flatten(document.Objects))
            if (object->Kind() == ObjectKind::Text)
                table += (id + u'\t' + object->Name + u'\t' + QString::number(object->Width) + u'\t'
                          + QString::number(object->Height) + u'\n')
                             .toUtf8();
    return table;
}

QString TablePath()
{
    return Testing::TestDataFolder() + QStringLiteral("/golden/text-sizes.tsv");
}

}  // namespace

// Run offscreen and once more on an X server: the sizes a label stores are the same in both and
// match the recorded ones (TAREL_UPDATE_GOLDEN=1 records them).
TEST(StoredTextSizes, EveryStandardAndImportedLabelStoresTheRecordedSizes)
{
    const QByteArray table = SizeTable(Labels());
    ASSERT_FALSE(table.isEmpty());
    QFile file(TablePath());
    if (qEnvironmentVariableIntValue("TAREL_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(table);
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TablePath().toStdString();
    const QList<QByteArray> expected = file.readAll().split('\n');
    const QList<QByteArray> actual = table.split('\n');
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const QByteArray want = i < expected.size() ? expected[i] : QByteArray();
        const QByteArray got = i < actual.size() ? actual[i] : QByteArray();
        EXPECT_EQ(got.toStdString(), want.toStdString()) << QGuiApplication::platformName().toStdString();
    }
}

TEST(StoredTextSizes, ALabelOpenedAndSavedWithoutAnEditKeepsItsBytes)
{
    for (auto& [id, document] : Labels()) {
        const QByteArray saved = TlabSerializer::Serialize(document);
        LabelDocument opened = TlabSerializer::Deserialize(saved);
        LabelEditing::SyncStoredSizes(opened, Rendering::PrintedMeasure());
        EXPECT_EQ(TlabSerializer::Serialize(opened), saved) << id.toStdString();
    }
}

// A left-aligned line is stored as wide as the renderer draws it: the printed drawing is the
// line's width in whole dots, plus the one dot every drawing has to spare.
TEST(StoredTextSizes, ALineIsStoredAsWideAsItPrints)
{
    const Rendering::GraphicRenderer renderer;
    int32_t lines = 0;
    for (const auto& [id, document] : Labels()) {
        const int32_t dpi = document.Printer.Dpi > 0 ? document.Printer.Dpi : 203;
        for (const LabelObject* object : SurfaceGeometry::Flatten(document.Objects)) {
            const auto* text = ObjectAs<TextObject>(object);
            if (!text || text->Rotation != 0 || text->Alignment != TextAlignment::Left || text->WrapLines > 0) continue;
            const QString value = SurfaceDrawing::Preview(text->Source, document);
            if (value.isEmpty() || value.contains(u'\n') || value.back().isSpace()) continue;
            GraphicProblem problem = GraphicProblem::None;
            const auto graphic = renderer.Render(*text, document, value, dpi, problem);
            ASSERT_TRUE(graphic) << id.toStdString() << ' ' << text->Name.toStdString();
            const int32_t drawn = graphic->Bitmap->Width() - 1;
            const auto [dots, micrometres] = UnitConverter::Resolution(dpi);
            const int64_t stored = (int64_t{text->Width} * dots + micrometres - 1) / micrometres;
            EXPECT_EQ(drawn, stored) << id.toStdString() << ' ' << text->Name.toStdString() << ": drawn " << drawn
                                     << ", stored " << stored;
            ++lines;
        }
    }
    EXPECT_GT(lines, 0);
}
