#include "data/DataSourceException.h"
#include "support/AwaitTask.h"
#include "support/QtTestApp.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/data/DataErrors.h"
#include "ui/viewmodels/data/DataViewerViewModel.h"
#include "ui/viewmodels/print/RecordRows.h"

#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace TarelBarcode {
namespace {

using namespace Core;
using Data::DataAccess;
using Data::DataSourceException;
using Data::PasswordAnswer;
using UI::Localization::AppLanguage;
using UI::Localization::Texts;
using UI::ViewModels::DataErrors;
using UI::ViewModels::DataViewerViewModel;
using UI::ViewModels::RecordColumn;
using UI::ViewModels::RecordRow;

class English : public ::testing::Test {
protected:
    void SetUp() override
    {
        Testing::EnsureCoreApplication();
        Texts::Current().Use(AppLanguage::English);
    }
    void TearDown() override { Texts::Current().Use(AppLanguage::Spanish); }
};

TEST(RecordColumnTest, MeasuresWidthAndKind)
{
    struct Case {
        const char* name;
        QString column;
        QStringList values;
        double width;
        bool numeric;
    };
    const QStringList numbers{QStringLiteral("12"), QStringLiteral("  7  "), QStringLiteral("1,234.50"),
                              QStringLiteral("-3")};
    const Case cases[] = {
        {"name longer than the values", QStringLiteral("ABCDEFGHIJ"), {QStringLiteral("abc")}, 88, false},
        {"six characters raised to 60", QStringLiteral("abcdef"), {}, 60, false},
        {"eleven characters", QStringLiteral("x"), {QStringLiteral("abcdefghijk")}, 95, false},
        {"forty characters lowered to 300", QStringLiteral("x"), {QString(40, u'a')}, 300, false},
        {"trimmed before measuring", QStringLiteral("x"), {QStringLiteral("abc") + QString(20, u' ')}, 60, false},
        {"numbers", QStringLiteral("n"), numbers, 74, true},
        {"leading zero is a code", QStringLiteral("n"), numbers + QStringList{QStringLiteral("0042")}, 74, false},
        {"eleven digits", QStringLiteral("n"), numbers + QStringList{QStringLiteral("12345678901")}, 95, false},
        {"exponent", QStringLiteral("n"), numbers + QStringList{QStringLiteral("1e5")}, 74, false},
        {"parentheses", QStringLiteral("n"), numbers + QStringList{QStringLiteral("(5)")}, 74, false},
        {"currency", QStringLiteral("n"), numbers + QStringList{QStringLiteral("$5")}, 74, false},
        {"trailing sign", QStringLiteral("n"), numbers + QStringList{QStringLiteral("5-")}, 74, true},
        {"lone zero and a fraction", QStringLiteral("n"),
         numbers + QStringList{QStringLiteral("0"), QStringLiteral("0.5")}, 74, true},
        {"empty values only", QStringLiteral("code"), {QString(), QStringLiteral("   ")}, 60, false},
        {"empties skipped among numbers", QStringLiteral("n"), {QStringLiteral("5"), QString()}, 60, true},
    };
    for (const Case& c : cases) {
        const RecordColumn column = RecordColumn::Measure(c.column, c.values);
        EXPECT_EQ(column.Width, c.width) << c.name;
        EXPECT_EQ(column.IsNumeric, c.numeric) << c.name;
        EXPECT_EQ(column.Alignment(), c.numeric ? Qt::AlignRight : Qt::AlignLeft) << c.name;
    }
}

TEST(RecordRowTest, ViewTakesTheColumnsItHasAndDefaultsBeyond)
{
    auto columns = std::make_shared<const QList<RecordColumn>>(QList<RecordColumn>{
        {QStringLiteral("a"), 90, true}, {QStringLiteral("b"), 120, false}, {QStringLiteral("c"), 60, true}});
    const QStringList cells{QStringLiteral(" 1"), QStringLiteral("x"), QStringLiteral("3"), QStringLiteral("d"),
                            QStringLiteral("e")};
    const RecordRow measured{0, cells, false};
    const auto view = measured.View(*columns);
    ASSERT_EQ(view.size(), 5);
    EXPECT_EQ(view[0].Text, QStringLiteral(" 1"));  // as read, not trimmed
    EXPECT_EQ(view[0].Width, 90);
    EXPECT_TRUE(view[0].IsNumeric);
    for (int i : {3, 4}) {
        EXPECT_EQ(view[i].Width, 130);
        EXPECT_EQ(view[i].Alignment(), Qt::AlignLeft);
    }
    for (const auto& cell : measured.View({})) EXPECT_EQ(cell.Width, 130);
}

TEST_F(English, DescribeShowsTheDetailOnce)
{
    struct Case {
        const char* name;
        QString key;
        std::optional<QString> detail;
        QString expected;
    };
    const Case cases[] = {
        {"appended in parentheses", QStringLiteral("DataLoginFailed"), QStringLiteral("Access denied"),
         QStringLiteral("Wrong user or password. (Access denied)")},
        {"inside the sentence", QStringLiteral("DataFieldNotFound"), QStringLiteral("PRICE"),
         QStringLiteral("Field PRICE no longer exists in the data source.")},
        {"absent", QStringLiteral("DataLoginFailed"), std::nullopt, QStringLiteral("Wrong user or password.")},
        {"empty", QStringLiteral("DataLoginFailed"), QString(), QStringLiteral("Wrong user or password.")},
        {"other letter case is appended", QStringLiteral("DataLoginFailed"), QStringLiteral("wrong user"),
         QStringLiteral("Wrong user or password. (wrong user)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataErrors::Describe(DataSourceException(c.key, c.detail)), c.expected) << c.name;
}

class DataViewerTest : public English {
protected:
    void SetUp() override
    {
        English::SetUp();
        ASSERT_TRUE(dir_.isValid());
    }

    LabelDocument CsvLabel(const QByteArray& text)
    {
        const QString path = dir_.filePath(QStringLiteral("rows.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        LabelDocument document;
        DataSourceBinding binding;
        binding.Provider = DataProviderKind::Csv;
        binding.Connection->FilePath = path;
        binding.Connection->Delimiter = QStringLiteral(";");
        document.DataSource = binding;
        return document;
    }

    static QStringList FirstCells(const DataViewerViewModel& viewer)
    {
        QStringList cells;
        for (const RecordRow& row : viewer.Rows()) cells << row.Cells.value(0);
        return cells;
    }

    static void Load(DataViewerViewModel& viewer) { TarelBarcode::Testing::Await(viewer.LoadAsync()); }

    QTemporaryDir dir_;
    DataAccess access_{nullptr, {}};
};

TEST_F(DataViewerTest, ShowsAtMostFiveHundredRowsAndSaysSo)
{
    QByteArray text = "a;b;c;d\n";
    for (int i = 0; i < 1000; ++i) text += QByteArray::number(i) + ";x;y;z\n";
    DataViewerViewModel viewer(CsvLabel(text), access_);
    Load(viewer);
    EXPECT_EQ(viewer.Rows().size(), 500);
    EXPECT_EQ(viewer.Columns().size(), 4);
    EXPECT_EQ(viewer.Status(), Texts::Current().Format(QStringLiteral("DataViewerTruncated"), 500, 4));
    EXPECT_FALSE(viewer.IsError());
    EXPECT_FALSE(viewer.IsLoading());
    EXPECT_TRUE(viewer.Rows()[499].IsSelected);
    EXPECT_EQ(viewer.Rows()[499].Index, 499);
}

TEST_F(DataViewerTest, SearchNarrowsTheRowsAndLeavesTheStatus)
{
    LabelDocument label = CsvLabel("code;name\nA1;JOSÉ\nB2;Maria\nC3;Ana\n");
    DataViewerViewModel viewer(label, access_);
    EXPECT_EQ(viewer.Title(),
              Texts::Current().Format(QStringLiteral("DataViewerTitle"), label.DataSource->DisplayName()));
    Load(viewer);
    const QString status = viewer.Status();
    EXPECT_EQ(status, QStringLiteral("3 rows shown · 2 columns"));
    struct Case {
        const char* name;
        QString search;
        QStringList rows;
    };
    const Case cases[] = {
        {"accents and case ignored", QStringLiteral("jose"), {QStringLiteral("A1")}},
        {"any column", QStringLiteral("c3"), {QStringLiteral("C3")}},
        {"trimmed", QStringLiteral("  maria "), {QStringLiteral("B2")}},
        {"spaces only show all",
         QStringLiteral("   "),
         {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}},
        {"no match", QStringLiteral("zzz"), {}},
    };
    for (const Case& c : cases) {
        viewer.SetSearch(c.search);
        EXPECT_EQ(FirstCells(viewer), c.rows) << c.name;
        EXPECT_EQ(viewer.Status(), status) << c.name;
    }
}

TEST_F(DataViewerTest, RowsFromTheSavedCopySayWhere)
{
    LabelDocument label = CsvLabel("");
    DataSnapshot snapshot;
    snapshot.TakenAt = QDateTime(QDate(2026, 3, 4), QTime(10, 30));
    snapshot.Columns = QStringList{QStringLiteral("code")};
    snapshot.Rows = {QStringList{QStringLiteral("A1")}, QStringList{QStringLiteral("B2")}};
    label.DataSource->Snapshot = snapshot;
    label.DataSource->OfflineMode = DataOfflineMode::CopyOnly;
    DataViewerViewModel viewer(label, access_);
    Load(viewer);
    ASSERT_EQ(viewer.Rows().size(), 2);
    EXPECT_TRUE(viewer.Status().startsWith(QStringLiteral("2 rows shown · 1 column · ")))
        << viewer.Status().toStdString();
    EXPECT_TRUE(viewer.Status().endsWith(*access_.SnapshotNotice(
        Data::DataTableResult{snapshot.Columns, snapshot.Rows, std::nullopt, false, false, true, snapshot.TakenAt})));
}

TEST_F(DataViewerTest, CancelledPasswordAndLaterFailuresKeepEarlierRows)
{
    int asked = 0;
    DataAccess access(nullptr, [&asked](const DataSourceBinding&) {
        ++asked;
        QPromise<std::optional<PasswordAnswer>> promise;
        promise.start();
        promise.addResult(std::nullopt);
        promise.finish();
        return promise.future();
    });
    LabelDocument server;
    DataSourceBinding binding;
    binding.Provider = DataProviderKind::MySql;
    binding.Connection->Server = QStringLiteral("127.0.0.1");
    binding.Connection->User = QStringLiteral("reader");
    binding.OfflineMode = DataOfflineMode::SourceOnly;
    server.DataSource = binding;
    DataViewerViewModel viewer(server, access);
    Load(viewer);
    EXPECT_TRUE(viewer.IsError());
    EXPECT_EQ(viewer.Status(), Texts::Current()[QStringLiteral("DataPasswordCanceled")]);
    Load(viewer);
    EXPECT_EQ(asked, 2);  // reload asks again

    // A failure after a good read keeps the rows on screen.
    LabelDocument label = CsvLabel("code\nA1\n");
    DataViewerViewModel csv(label, access_);
    Load(csv);
    ASSERT_EQ(csv.Rows().size(), 1);
    ASSERT_TRUE(QFile::remove(label.DataSource->Connection->FilePath.value()));
    Load(csv);
    EXPECT_TRUE(csv.IsError());
    EXPECT_EQ(csv.Rows().size(), 1);
    EXPECT_EQ(csv.Columns(), QStringList{QStringLiteral("code")});
    EXPECT_FALSE(csv.Status().isEmpty());
}

TEST_F(DataViewerTest, FailureTextsNeverCarryAKnownPassword)
{
    LabelDocument label = CsvLabel("code\nA1\n");
    const QString path = dir_.filePath(QStringLiteral("s3cret-items.csv"));
    ASSERT_TRUE(QFile::rename(*label.DataSource->Connection->FilePath, path));
    label.DataSource->Connection->FilePath = path;
    access_.Remember(*label.DataSource, QStringLiteral("s3cret"), false);
    ASSERT_TRUE(QFile::remove(path));
    DataViewerViewModel viewer(label, access_);
    Load(viewer);
    EXPECT_TRUE(viewer.IsError());
    EXPECT_FALSE(viewer.Status().contains(QStringLiteral("s3cret"))) << viewer.Status().toStdString();
    EXPECT_TRUE(viewer.Status().contains(QStringLiteral("***"))) << viewer.Status().toStdString();
}

TEST(DataViewerPrompts, InitialValuesOfKeyboardVariablesOnly)
{
    LabelDocument document;
    auto lot = std::make_unique<KeyboardInputVariable>();
    lot->Name = QStringLiteral("Lot");
    lot->InitialValue = QStringLiteral("L1");
    auto same = std::make_unique<KeyboardInputVariable>();
    same->Name = QStringLiteral("LOT");
    same->InitialValue = QStringLiteral("L2");
    auto empty = std::make_unique<KeyboardInputVariable>();
    empty->Name = QStringLiteral("Empty");
    empty->InitialValue = QString();
    auto unset = std::make_unique<KeyboardInputVariable>();
    unset->Name = QStringLiteral("Unset");
    document.Variables.emplace_back(std::move(lot));
    document.Variables.emplace_back(std::move(same));
    document.Variables.emplace_back(std::move(empty));
    document.Variables.emplace_back(std::move(unset));
    const TextMap values = DataViewerViewModel::PromptJob(document).Values();
    EXPECT_EQ(values, (TextMap{{QStringLiteral("Lot"), QStringLiteral("L1")}, {QStringLiteral("Empty"), QString()}}));
}

}  // namespace
}  // namespace TarelBarcode
