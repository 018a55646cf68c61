#include "ViewsApp.h"

#include "core/model/LabelObjects.h"
#include "core/model/TlabSerializer.h"
#include "core/model/Variables.h"
#include "data/access/DataAccess.h"
#include "support/LoopbackPrinter.h"
#include "support/Widgets.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/views/print/PrintView.h"
#include "ui/views/print/PrintViewParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>

namespace TarelBarcode {
namespace {

using namespace Core;
using Data::DataAccess;
using UI::Controls::OptionalDecimalBox;
using UI::Localization::AppLanguage;
using UI::Localization::Texts;
using UI::ViewModels::PrintViewModel;
using UI::ViewModels::RecordRow;
using UI::Views::PrintView;
namespace Parts = UI::Views::PrintParts;

TEST(PrintViewScrolling, RangeOfTheSidewaysBar)
{
    struct Case {
        const char* name;
        double listWidth, recordsWidth;
        int maximum, viewport, largeChange;
        bool visible;
    };
    const Case cases[] = {
        {"columns narrower than the viewport", 600, 400, 0, 534, 427, false},
        {"exactly the viewport", 566, 500, 0, 500, 400, false},
        {"wider than the viewport", 566, 800, 300, 500, 400, true},
        {"a list narrower than its margins", 40, 200, 200, 0, 60, true},
        {"no columns", 600, 0, 0, 534, 427, false},
    };
    for (const Case& c : cases) {
        const Parts::HorizontalRange range = Parts::HorizontalScrollRange(c.listWidth, c.recordsWidth);
        EXPECT_EQ(range.Maximum, c.maximum) << c.name;
        EXPECT_EQ(range.Viewport, c.viewport) << c.name;
        EXPECT_EQ(range.SmallChange, 30) << c.name;
        EXPECT_EQ(range.LargeChange, c.largeChange) << c.name;
        EXPECT_EQ(range.Visible, c.visible) << c.name;
    }
}

TEST(PrintViewScrolling, WheelOverTheTable)
{
    struct Case {
        const char* name;
        double current, maximum, horizontal, vertical;
        bool shift;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"plain turn scrolls the list", 0, 300, 0, -1, false, std::nullopt},
        {"shift and a turn back moves on", 0, 300, 0, -1, true, 60},
        {"shift and a turn forward moves back", 100, 300, 0, 1, true, 40},
        {"shift stops at the start", 30, 300, 0, 1, true, 0},
        {"horizontal -2 moves 120 on", 0, 300, -2, 0, false, 120},
        {"horizontal stops at the maximum", 250, 300, -2, 0, false, 300},
        {"horizontal wins over vertical", 100, 300, 1, -3, true, 40},
        {"everything fits: shift scrolls the list", 0, 0, 0, -1, true, std::nullopt},
        {"everything fits: horizontal does nothing here", 0, 0, -2, 0, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parts::WheelShift(c.current, c.maximum, c.horizontal, c.vertical, c.shift), c.expected) << c.name;
}

TEST(PrintViewScrolling, ShiftPlacesItsChild)
{
    struct Case {
        const char* name;
        QSize size;
        int childWidth;
        double offset;
        QRect expected;
    };
    const Case cases[] = {
        {"no offset", {200, 20}, 500, 0, {0, 0, 500, 20}},
        {"slid left", {200, 20}, 500, 120, {-120, 0, 500, 20}},
        {"negative acts as zero", {200, 20}, 500, -40, {0, 0, 500, 20}},
        {"narrow child takes the width", {200, 20}, 80, 0, {0, 0, 200, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parts::HorizontalShift::ChildGeometry(c.size, c.childWidth, c.offset), c.expected) << c.name;

    ViewsApp();
    Parts::HorizontalShift shift;
    auto* child = new QWidget;
    child->setMinimumWidth(400);
    shift.SetChild(child);
    shift.resize(150, 24);
    shift.SetOffset(90);
    EXPECT_EQ(child->geometry(), QRect(-90, 0, std::max(400, child->sizeHint().width()), 24));
}

TEST(PrintViewNumbers, GapAndMarginShowOneOrTwoDecimals)
{
    ViewsApp();
    struct Case {
        const char* name;
        const char* value;
        QString shown;
    };
    const Case cases[] = {
        {"whole", "3", QStringLiteral("3.0")},
        {"one decimal", "2.5", QStringLiteral("2.5")},
        {"two decimals", "2.25", QStringLiteral("2.25")},
        {"more are rounded for showing", "2.125", QStringLiteral("2.13")},
    };
    OptionalDecimalBox box;
    box.SetRange(Decimal(0), Decimal(100));
    box.SetFormat(QStringLiteral("0.0#"));
    for (const Case& c : cases) {
        box.SetValue(Decimal::Parse(QString::fromLatin1(c.value)));
        EXPECT_EQ(box.text(), c.shown) << c.name;
    }
    box.SetFormat(QStringLiteral("0"));
    box.SetValue(Decimal(7));
    EXPECT_EQ(box.text(), QStringLiteral("7"));
}

class PrintViewTest : public EnglishScreenTest {
protected:
    void TearDown() override
    {
        view_.reset();
        pages_.clear();
        EnglishScreenTest::TearDown();
    }

    static LabelDocument Label()
    {
        LabelDocument document;
        document.Name = QStringLiteral("Envio");
        auto text = std::make_unique<TextObject>();
        text->Name = QStringLiteral("Titulo");
        text->X = 2000;
        text->Y = 2000;
        text->Source = ValueSource::Fixed(QStringLiteral("Hola"));
        document.Objects.emplace_back(std::move(text));
        return document;
    }

    // A label whose text prints the field "nombre" of a CSV file.
    LabelDocument CsvLabel(const QByteArray& rows)
    {
        const QString path = dir_.filePath(QStringLiteral("rows.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rows);
        file.close();
        LabelDocument document = Label();
        auto field = std::make_unique<DatabaseFieldVariable>();
        field->Name = QStringLiteral("Nombre");
        field->FieldName = QStringLiteral("nombre");
        document.Variables.emplace_back(std::move(field));
        static_cast<TextObject&>(*document.Objects.front()).Source = ValueSource::Variable(QStringLiteral("Nombre"));
        DataSourceBinding binding;
        binding.Provider = DataProviderKind::Csv;
        binding.Connection->FilePath = path;
        binding.Connection->Delimiter = QStringLiteral(";");
        binding.CopiesMode = DataCopiesMode::Fixed;
        binding.Copies = 1;
        document.DataSource = binding;
        return document;
    }

    static void AddPrompt(LabelDocument& document)
    {
        auto lot = std::make_unique<KeyboardInputVariable>();
        lot->Name = QStringLiteral("Lote");
        lot->PromptText = QStringLiteral("Lot number");
        lot->PromptAtPrint = true;
        document.Variables.emplace_back(std::move(lot));
    }

    static Printing::PrinterProfile Printer(int port, const QString& language = QStringLiteral("tspl"))
    {
        Printing::PrinterProfile profile;
        profile.Name = QStringLiteral("Mostrador");
        profile.LanguageId = language;
        profile.Connection = Printing::ConnectionKind::Network;
        profile.Host = QStringLiteral("127.0.0.1");
        profile.Port = port;
        profile.TimeoutSeconds = 3;
        return profile;
    }

    // The page over the document, built and rebuilt as the host does, shown in a view.
    PrintViewModel& Open(LabelDocument& document, std::vector<Printing::PrinterProfile> profiles = {})
    {
        const Printing::PrinterProfile* selected = profiles.empty() ? nullptr : &profiles.front();
        pages_.push_back(std::make_unique<PrintViewModel>(document, profiles, selected, nullptr, &data_));
        PrintViewModel& page = *pages_.back();
        page.Rebuild();
        if (!view_) {
            view_ = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(view_.get());
            layout->setContentsMargins(0, 0, 0, 0);
            printView_ = new PrintView;
            layout->addWidget(printView_);
            view_->resize(1280, 760);
        }
        printView_->SetContext(&page);
        view_->show();
        // The page's parts are made over a few turns of the event loop.
        EXPECT_TRUE(QTest::qWaitFor([this] { return printView_->IsBuilt(); }, 5000));
        Settle();
        return page;
    }

    static void WaitForRecords(const PrintViewModel& page)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return page.Records().RecordsLoaded() && !page.Records().IsLoadingRecords(); }, 10000));
        Settle();
    }

    template <class T = QWidget>
    T* Part(const char* name) const
    {
        return Testing::Child<T>(printView_, QString::fromLatin1(name));
    }
    bool Shown(const char* name) const
    {
        auto* part = printView_->findChild<QWidget*>(QString::fromLatin1(name));
        return part && part->isVisibleTo(printView_);
    }
    // A wheel turn over the middle of the records' rows.
    void Wheel(QPoint angle, Qt::KeyboardModifiers modifiers)
    {
        QWidget* target = Part<QListView>("RecordList")->viewport();
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(target, &event);
        Settle();
    }

    DataAccess data_{nullptr, {}};
    std::vector<std::unique_ptr<PrintViewModel>> pages_;
    std::unique_ptr<QWidget> view_;
    PrintView* printView_ = nullptr;
};

TEST_F(PrintViewTest, RegionsFollowTheLabel)
{
    struct Case {
        const char* name;
        bool data, prompts;
    };
    const Case cases[] = {
        {"plain label", false, false},
        {"data source", true, false},
        {"prompts", false, true},
        {"both", true, true},
    };
    for (const Case& c : cases) {
        LabelDocument document = c.data ? CsvLabel("codigo;nombre\n1;Ana\n") : Label();
        if (c.prompts) AddPrompt(document);
        Open(document);
        EXPECT_EQ(Shown("RecordsPane"), c.data) << c.name;
        EXPECT_EQ(Shown("RecordsSplitter"), c.data) << c.name;
        EXPECT_EQ(Shown("PromptsPane"), c.prompts) << c.name;
        EXPECT_EQ(Shown("PromptsSplitter"), c.prompts) << c.name;
        // Whatever is hidden, the preview and the settings fill their columns.
        EXPECT_TRUE(Shown("PreviewTabs")) << c.name;
        EXPECT_GT(Part("PreviewTabs")->height(), c.data ? 150 : 450) << c.name;
        EXPECT_GT(Part("SettingsPane")->height(), c.prompts ? 250 : 500) << c.name;
        if (c.prompts) {
            EXPECT_EQ(Part("PromptList")->findChildren<QLineEdit*>().size(), 1) << c.name;
        }
        printView_->SetContext(nullptr);
        pages_.clear();
        Settle();
    }
}

TEST_F(PrintViewTest, AnotherViewModelGetsAPageOfItsOwnAndTheOldOneIsLetGo)
{
    LabelDocument first = Label();
    LabelDocument second = Label();
    PrintViewModel& a = Open(first);
    QPointer<QWidget> oldButton = Part("PrintButton");
    ASSERT_TRUE(oldButton);
    PrintViewModel& b = Open(second);
    Settle();
    EXPECT_EQ(printView_->Context(), &b);
    EXPECT_TRUE(oldButton.isNull());
    // The page left behind no longer answers to its view model.
    a.Settings().SetCopies(Decimal(5));
    EXPECT_EQ(Part<OptionalDecimalBox>("CopiesBox")->CurrentValue(), Decimal(1));
    b.Settings().SetCopies(Decimal(3));
    EXPECT_EQ(Part<OptionalDecimalBox>("CopiesBox")->CurrentValue(), Decimal(3));

    // A view model that goes away while followed takes its page with it.
    pages_.back().reset();
    EXPECT_EQ(printView_->Context(), nullptr);
    EXPECT_EQ(printView_->findChild<QWidget*>(QStringLiteral("PrintButton")), nullptr);
}

TEST_F(PrintViewTest, CtrlPPrintsFromAnywhereOnThePage)
{
    Testing::LoopbackPrinter printer;
    LabelDocument document = Label();
    AddPrompt(document);
    PrintViewModel& page = Open(document, {Printer(printer.Port())});
    view_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get()));

    struct Case {
        const char* name;
        QWidget* target;
    };
    const Case cases[] = {
        {"a prompt's box", Part("PromptList")->findChild<QLineEdit*>()},
        {"the copies box", Part("CopiesBox")},
        {"the page itself", printView_},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.target, nullptr) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.Send().PrintCommand()->CanExecute(); }, 10000)) << c.name;
        const QByteArray expected = page.SendBytes();
        ASSERT_FALSE(expected.isEmpty()) << c.name;
        c.target->setFocus();
        QTest::keyClick(c.target, Qt::Key_P, Qt::ControlModifier);
        const std::optional<QByteArray> sent = printer.NextJob();
        ASSERT_TRUE(sent.has_value()) << c.name;
        EXPECT_EQ(*sent, expected) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.Send().PrintCommand()->IsRunning(); }, 10000)) << c.name;
    }
    EXPECT_EQ(printer.Connections(), 3);
}

TEST_F(PrintViewTest, CtrlPDoesNothingWhilePrintCannotRun)
{
    LabelDocument document = Label();
    PrintViewModel& page = Open(document);  // no printer
    ASSERT_FALSE(page.Send().PrintCommand()->CanExecute());
    EXPECT_TRUE(Shown("NoPrinters"));
    EXPECT_FALSE(Shown("PrinterChoice"));
    EXPECT_TRUE(Shown("ManagePrinters"));
    EXPECT_FALSE(Part("PrintButton")->isEnabled());
    QTest::keyClick(Part("CopiesBox"), Qt::Key_P, Qt::ControlModifier);
    Settle();
    EXPECT_FALSE(page.Send().PrintCommand()->IsRunning());
    EXPECT_TRUE(page.Send().Status().isEmpty());
}

TEST_F(PrintViewTest, EnterInTheScanBoxMarksTheRecordAndEnterInTheSearchDoesNot)
{
    LabelDocument document = CsvLabel("codigo;nombre\n001;Ana\n002;Beto\n003;Carla\n");
    PrintViewModel& page = Open(document);
    WaitForRecords(page);
    ASSERT_EQ(page.Records().Rows().size(), 3);
    EXPECT_EQ(Part<QListView>("RecordList")->model()->rowCount(), 3);

    auto* search = Part<QLineEdit>("RecordSearch");
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("002"));
    QTest::keyClick(search, Qt::Key_Return);
    Settle();
    EXPECT_EQ(page.Records().RecordSearch(), QStringLiteral("002"));
    for (const RecordRow& row : page.Records().LoadedRecords()) EXPECT_FALSE(row.IsSelected);
    search->clear();
    page.Records().SetRecordSearch(QString());

    auto* scan = Part<QLineEdit>("ScanText");
    scan->setFocus();
    QTest::keyClicks(scan, QStringLiteral(" 003 "));
    QTest::keyClick(scan, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(scan->text().isEmpty());
    EXPECT_FALSE(page.Records().LoadedRecords()[0].IsSelected);
    EXPECT_FALSE(page.Records().LoadedRecords()[1].IsSelected);
    EXPECT_TRUE(page.Records().LoadedRecords()[2].IsSelected);
    EXPECT_EQ(search->text(), QStringLiteral("003"));
    EXPECT_EQ(Part<QLabel>("RecordsStatus")->text(), page.Records().RecordsStatus());
    EXPECT_EQ(Part<QCheckBox>("MarkAllVisible")->checkState(), Qt::Checked);
}

TEST_F(PrintViewTest, ARowMarksFromItsCheckColumnAndPreviewsFromTheRest)
{
    LabelDocument document = CsvLabel("codigo;nombre\n001;Ana\n002;Beto\n003;Carla\n");
    PrintViewModel& page = Open(document);
    WaitForRecords(page);
    auto* list = Part<QListView>("RecordList");
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const QRect second = list->visualRect(list->model()->index(1, 0));
    ASSERT_FALSE(first.isEmpty());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Parts::RecordRowDelegate::CheckRect(first).center());
    Settle();
    EXPECT_TRUE(page.Records().LoadedRecords()[0].IsSelected);
    EXPECT_EQ(page.Preview().CurrentRecord(), -1);
    EXPECT_FALSE(page.LabelsToPrintText().isEmpty());
    EXPECT_EQ(Part<QLabel>("LabelsToPrint")->text(), page.LabelsToPrintText());
    EXPECT_EQ(Part<QCheckBox>("MarkAllVisible")->checkState(), Qt::PartiallyChecked);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(second.left() + 200, second.center().y()));
    Settle();
    EXPECT_EQ(page.Preview().CurrentRecord(), 1);
    EXPECT_FALSE(page.Records().LoadedRecords()[1].IsSelected);
    EXPECT_EQ(Part<QLabel>("PreviewCaption")->text(), page.Preview().PreviewCaption());

    // The mark-all box clears a partial selection, then marks every shown row.
    Part<QCheckBox>("MarkAllVisible")->click();
    Settle();
    for (const RecordRow& row : page.Records().LoadedRecords()) EXPECT_FALSE(row.IsSelected);
    Part<QCheckBox>("MarkAllVisible")->click();
    Settle();
    for (const RecordRow& row : page.Records().LoadedRecords()) EXPECT_TRUE(row.IsSelected);
}

// Marking every row repaints the list once, however many rows there are, and each row reads as marked.
TEST_F(PrintViewTest, MarkingAllRowsTellsTheListOnce)
{
    QByteArray csv = "codigo;nombre\n";
    for (int i = 0; i < 500; ++i) csv += QByteArray::number(1000 + i) + ";Producto\n";
    LabelDocument document = CsvLabel(csv);
    PrintViewModel& page = Open(document);
    WaitForRecords(page);
    QAbstractItemModel* rows = Part<QListView>("RecordList")->model();
    ASSERT_EQ(rows->rowCount(), 500);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);

    Part<QPushButton>("SelectAll")->click();
    Settle();
    EXPECT_EQ(changed.count(), 1);
    for (int r = 0; r < rows->rowCount(); ++r)
        ASSERT_EQ(rows->index(r, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked) << r;
    EXPECT_EQ(Part<QCheckBox>("MarkAllVisible")->checkState(), Qt::Checked);

    changed.clear();
    page.Records().SetRecordMarked(7, false);
    Settle();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rows->index(7, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(Part<QCheckBox>("MarkAllVisible")->checkState(), Qt::PartiallyChecked);

    changed.clear();
    Part<QPushButton>("SelectNone")->click();
    Settle();
    EXPECT_EQ(changed.count(), 1);
    for (int r = 0; r < rows->rowCount(); ++r)
        ASSERT_EQ(rows->index(r, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << r;
    EXPECT_EQ(Part<QCheckBox>("MarkAllVisible")->checkState(), Qt::Unchecked);
}

class PrintViewWideRecords : public PrintViewTest {
protected:
    // Twelve long columns: far wider than the table.
    PrintViewModel& OpenWide()
    {
        QByteArray rows = "nombre";
        for (int c = 1; c < 12; ++c) rows += ";columna_" + QByteArray::number(c);
        rows += "\n";
        for (int r = 0; r < 60; ++r) {
            rows += "nombre_" + QByteArray::number(r);
            for (int c = 1; c < 12; ++c) rows += ";un valor bastante largo para la columna " + QByteArray::number(c);
            rows += "\n";
        }
        document_ = CsvLabel(rows);
        PrintViewModel& page = Open(document_);
        WaitForRecords(page);
        return page;
    }

    LabelDocument document_;
};

TEST_F(PrintViewWideRecords, TheWheelMovesCellsSidewaysOnlyWhenAsked)
{
    PrintViewModel& page = OpenWide();
    auto* bar = Part<QScrollBar>("RecordsHScroll");
    auto* list = Part<QListView>("RecordList");
    ASSERT_TRUE(bar->isVisibleTo(printView_));
    ASSERT_GT(bar->maximum(), 200);
    EXPECT_EQ(bar->maximum(), Parts::HorizontalScrollRange(list->width(), page.Records().RecordsWidth()).Maximum);

    struct Case {
        const char* name;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        double expectedX;
        bool listScrolls;
    };
    const Case cases[] = {
        {"plain turn scrolls the rows", {0, -120}, Qt::NoModifier, 0, true},
        {"shift and a turn back moves on", {0, -120}, Qt::ShiftModifier, 60, false},
        {"horizontal -2 moves 120 on", {-240, 0}, Qt::NoModifier, 180, false},
        {"shift and a turn forward moves back", {0, 120}, Qt::ShiftModifier, 120, false},
    };
    for (const Case& c : cases) {
        const int before = list->verticalScrollBar()->value();
        Wheel(c.angle, c.modifiers);
        EXPECT_DOUBLE_EQ(page.Records().RecordsScrollX(), c.expectedX) << c.name;
        EXPECT_EQ(bar->value(), static_cast<int>(c.expectedX)) << c.name;
        EXPECT_EQ(list->verticalScrollBar()->value() != before, c.listScrolls) << c.name;
    }
    // The header slides with the cells.
    auto* header = Part<Parts::HorizontalShift>("RecordsHeader");
    EXPECT_EQ(header->Child()->x(), -120);

    // Dragging the bar writes the offset; widening the page clamps it to the new end.
    bar->setValue(bar->maximum());
    EXPECT_DOUBLE_EQ(page.Records().RecordsScrollX(), bar->maximum());
    const int oldMaximum = bar->maximum();
    view_->resize(1600, 760);
    Settle();
    EXPECT_LT(bar->maximum(), oldMaximum);
    EXPECT_DOUBLE_EQ(page.Records().RecordsScrollX(), bar->maximum());
}

TEST_F(PrintViewTest, ColumnsThatFitHideTheBarAndLeaveTheWheelToTheList)
{
    QByteArray rows = "codigo;nombre\n";
    for (int r = 0; r < 80; ++r) rows += QByteArray::number(r) + ";Ana\n";
    LabelDocument document = CsvLabel(rows);
    PrintViewModel& page = Open(document);
    WaitForRecords(page);
    auto* bar = Part<QScrollBar>("RecordsHScroll");
    auto* list = Part<QListView>("RecordList");
    EXPECT_FALSE(bar->isVisibleTo(printView_));
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_DOUBLE_EQ(page.Records().RecordsScrollX(), 0);
    Wheel({0, -120}, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(page.Records().RecordsScrollX(), 0);
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
}

// Columns narrower together than the list share the room left on the right, in the header and
// the rows alike, also after the page is widened: a long value is cut only where the list ends.
TEST_F(PrintViewTest, ColumnsNarrowerThanTheListShareTheRoomLeft)
{
    LabelDocument document = CsvLabel(
        "codigo;nombre\n1;Producto con una descripcion larga que pasa del ancho medido de su columna\n2;Ana\n");
    PrintViewModel& page = Open(document);
    WaitForRecords(page);
    auto* list = Part<QListView>("RecordList");
    auto* strip = Part<Parts::ColumnHeaderStrip>("RecordColumns");
    auto* rows = qobject_cast<Parts::RecordListModel*>(list->model());
    ASSERT_TRUE(rows);
    for (const int width : {1280, 1600}) {
        SCOPED_TRACE(width);
        view_->resize(width, 760);
        Settle();
        const int room = Parts::HorizontalScrollRange(list->width(), 0).Viewport;
        ASSERT_LT(page.Records().RecordsWidth(), room) << "the measured columns fill the list already";
        double shown = 0;
        for (const auto& column : strip->Columns()) shown += column.Width;
        EXPECT_NEAR(shown, room, strip->Columns().size());
        EXPECT_EQ(rows->Columns(), strip->Columns()) << "the cells lie under their headers";
        EXPECT_FALSE(Part<QScrollBar>("RecordsHScroll")->isVisibleTo(printView_));
    }
}

TEST_F(PrintViewTest, SettingsFollowTheViewModelAndWriteBack)
{
    Testing::LoopbackPrinter printer;
    LabelDocument document = Label();
    PrintViewModel& page = Open(document, {Printer(printer.Port())});
    EXPECT_TRUE(Shown("PrinterChoice"));
    EXPECT_FALSE(Shown("NoPrinters"));
    EXPECT_EQ(Part<QComboBox>("PrinterChoice")->currentText(), QStringLiteral("Mostrador"));

    // Typing a quantity reaches the job; an emptied box hands over no value.
    auto* quantity = Part<OptionalDecimalBox>("QuantityBox");
    EXPECT_TRUE(Shown("QuantityGrid"));
    EXPECT_FALSE(Shown("CopiesText"));
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("12"));
    EXPECT_EQ(page.Settings().Quantity(), Decimal(12));
    EXPECT_EQ(page.Settings().CurrentQuantity(), 12);
    quantity->selectAll();
    QTest::keyClick(quantity, Qt::Key_Backspace);
    EXPECT_FALSE(page.Settings().Quantity().has_value());
    EXPECT_EQ(page.Settings().CurrentQuantity(), 1);

    // Unchecked speed disables its box and keeps the value.
    page.Settings().SetUseSpeed(true);
    page.Settings().SetSpeed(Decimal(6));
    Part<QCheckBox>("UseSpeed")->click();
    EXPECT_FALSE(page.Settings().UseSpeed());
    EXPECT_FALSE(Part("SpeedBox")->isEnabled());
    EXPECT_EQ(Part<OptionalDecimalBox>("SpeedBox")->CurrentValue(), Decimal(6));
    EXPECT_TRUE(Part("DarknessBox")->isEnabled() == page.Settings().UseDarkness());

    // A single label across: no gap, margin or fill; two columns bring them, and "same label" hides the order.
    EXPECT_FALSE(Shown("ColumnGapBox"));
    EXPECT_FALSE(Shown("LeftMarginBox"));
    EXPECT_FALSE(Shown("FillSection"));
    page.Settings().SetRollColumns(Decimal(2));
    EXPECT_TRUE(Shown("ColumnGapBox"));
    EXPECT_TRUE(Shown("FillSection"));
    EXPECT_TRUE(Shown("FillOrderRow"));
    Part<QAbstractButton>("FillSame")->click();
    EXPECT_TRUE(page.Settings().FillSame());
    EXPECT_FALSE(Shown("FillOrderRow"));
    page.Settings().SetColumnGap(Decimal(3));
    EXPECT_EQ(Part<OptionalDecimalBox>("ColumnGapBox")->text(), QStringLiteral("3.0"));
    EXPECT_EQ(Part<QLabel>("RollWidthText")->text(), page.Settings().RollWidthText());

    // The code tab hides the zoom; the code shown is the view model's.
    EXPECT_TRUE(Shown("ZoomGroup"));
    page.Preview().SetPreviewTab(2);
    EXPECT_FALSE(Shown("ZoomGroup"));
    EXPECT_EQ(Part<QPlainTextEdit>("Code")->toPlainText(), QString(page.Code()).remove(u'\r'));
    EXPECT_FALSE(page.Code().isEmpty());
}

// The number of labels, the copies and the sets take their numbers in one column, in both languages.
TEST_F(PrintViewTest, TheQuantityBoxLinesUpWithTheBoxesBelowIt)
{
    LabelDocument document = Label();
    Open(document);
    for (const auto language : {AppLanguage::English, AppLanguage::Spanish}) {
        Texts::Current().Use(language);
        Settle();
        SCOPED_TRACE(language == AppLanguage::English ? "English" : "Spanish");
        auto left = [&](const char* name) { return Part(name)->mapTo(printView_, QPoint(0, 0)).x(); };
        EXPECT_EQ(left("QuantityBox"), left("CopiesBox"));
        EXPECT_EQ(left("SetsBox"), left("CopiesBox"));
    }
    Texts::Current().Use(AppLanguage::English);
}

TEST_F(PrintViewTest, CopiesFromTheDataSourceReplaceTheQuantity)
{
    LabelDocument document = CsvLabel("codigo;nombre\n1;Ana\n");
    document.DataSource->Copies = 3;
    PrintViewModel& page = Open(document);
    EXPECT_FALSE(page.Settings().AsksQuantity());
    EXPECT_FALSE(Shown("QuantityGrid"));
    EXPECT_TRUE(Shown("CopiesText"));
    EXPECT_EQ(Part<QLabel>("CopiesText")->text(), page.Settings().CopiesText());
}

// Records read again while a search is typed: the list lets go of the old rows in the step that
// takes the new read, and shows none of them while the new rows are searched.
TEST_F(PrintViewTest, ARereadWhileSearchingLeavesTheListNoOldRows)
{
    QByteArray csv = "codigo;nombre\n";
    for (int i = 0; i < PrintViewModel::SearchOnWorker + 1000; ++i) csv += QByteArray::number(1000 + i) + ";Producto\n";
    LabelDocument document = CsvLabel(csv);
    PrintViewModel& page = Open(document);
    WaitForRecords(page);
    auto* list = qobject_cast<Parts::RecordListModel*>(Part<QListView>("RecordList")->model());
    ASSERT_TRUE(list);
    page.Records().SetRecordSearch(QStringLiteral("1999"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rowCount() == 1; }, 10000));
    const std::weak_ptr<const UI::ViewModels::RecordRowList> old = list->Rows().Source();
    ASSERT_FALSE(old.expired());

    int ended = 0;
    QObject::connect(&page.Records(), &UI::ViewModels::PrintRecordsViewModel::IsLoadingRecordsChanged, list, [&] {
        if (page.Records().IsLoadingRecords()) return;
        ++ended;
        EXPECT_TRUE(old.expired()) << "the old rows are still held";
        EXPECT_EQ(list->rowCount(), 0) << "the new rows are shown before they were searched";
    });
    page.Records().LoadRecordsCommand()->Execute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 1 && list->rowCount() == 1; }, 10000));
    EXPECT_EQ(list->Rows().Source(), page.Records().Rows().Source());
    EXPECT_EQ(list->RowAt(0)->Cells.value(0), QStringLiteral("1999"));
}

TEST_F(PrintViewTest, EveryTextFollowsALanguageSwitchWithThePageOpen)
{
    LabelDocument document = CsvLabel("codigo;nombre\n1;Ana\n2;Beto\n3;Carla\n4;Dora\n");
    auto counter = std::make_unique<CounterVariable>();
    counter->Name = QStringLiteral("Serie");
    document.Variables.emplace_back(std::move(counter));
    document.Setup.Grid.Columns = 2;
    Testing::LoopbackPrinter printer;
    PrintViewModel& page = Open(document, {Printer(printer.Port(), QStringLiteral("zpl"))});
    WaitForRecords(page);
    page.Records().SetRecordMarked(0, true);
    page.Records().SetRecordMarked(1, true);
    Settle();

    const char* const labels[] = {"CopiesText", "RecordsStatus", "LabelsToPrint", "PreviewCaption", "RowsText"};
    std::map<std::string, QString> english;
    for (const char* name : labels) english[name] = Part<QLabel>(name)->text();
    const QString englishOrder = Part<QComboBox>("FillOrder")->itemText(0);
    const QStringList englishWarnings = [&] {
        QStringList texts;
        for (QLabel* label : Part("WarningsPane")->findChildren<QLabel*>())
            if (label->property("class").toString().contains(u"warningText")) texts << label->text();
        return texts;
    }();
    ASSERT_FALSE(englishWarnings.isEmpty());

    Texts& texts = Texts::Current();
    texts.Use(AppLanguage::Spanish);
    Settle();
    for (const char* name : labels) EXPECT_NE(Part<QLabel>(name)->text(), english[name]) << name;
    EXPECT_EQ(Part<QLabel>("CopiesText")->text(), page.Settings().CopiesText());
    EXPECT_EQ(Part<QLabel>("RecordsStatus")->text(), texts.Format(QStringLiteral("PrintRecordsStatus"), 2, 4));
    EXPECT_EQ(Part<QLabel>("LabelsToPrint")->text(), texts.Format(QStringLiteral("PrintLabelsToPrint"), "2"));
    EXPECT_EQ(Part<QLabel>("PreviewCaption")->text(), texts.Format(QStringLiteral("PreviewCaptionRecord"), 1, 2, 1));
    EXPECT_EQ(Part<QLabel>("RowsText")->text(), texts.Format(QStringLiteral("PrintRowsText"), 2, 1));
    EXPECT_NE(Part<QComboBox>("FillOrder")->itemText(0), englishOrder);
    EXPECT_EQ(Part<QComboBox>("FillOrder")->itemText(0), texts[QStringLiteral("OrderHTopLeft")]);
    QStringList prompts;
    for (QLabel* label : Part("PromptList")->findChildren<QLabel*>()) prompts << label->text();
    EXPECT_TRUE(prompts.contains(texts.Format(QStringLiteral("PrintCounterStart"), QStringLiteral("Serie"))))
        << prompts.join(u'|').toStdString();
    Settle();
    QStringList spanishWarnings;
    for (QLabel* label : Part("WarningsPane")->findChildren<QLabel*>())
        if (label->property("class").toString().contains(u"warningText")) spanishWarnings << label->text();
    QStringList expected;
    for (const Core::PrintWarning& warning : page.Warnings().Items())
        expected << UI::ViewModels::PrintWarningList::Text(warning);
    EXPECT_EQ(spanishWarnings, expected);
    EXPECT_NE(spanishWarnings, englishWarnings);
}

// The check rows take the skin's colours: dark rows in a dark skin, the skin's ink readable on them.
TEST_F(PrintViewTest, CheckRowsTakeTheSkinsColours)
{
    LabelDocument document = CsvLabel("codigo;nombre\n1;Ana\n2;Beto\n");
    Testing::LoopbackPrinter printer;
    PrintViewModel& page = Open(document, {Printer(printer.Port(), QStringLiteral("zpl"))});
    WaitForRecords(page);
    page.Records().SetRecordMarked(0, true);
    Settle();
    using UI::Styles::Skins;
    for (const Look& look : EveryLook()) {
        const UseLook used(look);
        Settle();
        const QList<QPushButton*> rows = Part("WarningsPane")->findChildren<QPushButton*>(QStringLiteral("Warning"));
        ASSERT_FALSE(rows.isEmpty());
        const QImage picture = view_->grab().toImage();
        const UI::Styles::SkinPalette& skin = Skins::CurrentPalette();
        for (QPushButton* row : rows) {
            const QPoint at = row->mapTo(view_.get(), QPoint(row->width() - 6, 2)) * picture.devicePixelRatio();
            const QColor back = picture.pixelColor(at);
            SCOPED_TRACE((look.Suffix + QLatin1Char(' ') + back.name()).toStdString());
            EXPECT_GE(UI::Styles::ContrastRatio(back, skin.Ink), UI::Styles::MinimumTextContrast);
            if (skin.IsDark) {
                EXPECT_LT(UI::Styles::RelativeLuminance(back), 0.1);
            }
        }
        for (QLabel* text : Part("WarningsPane")->findChildren<QLabel*>())
            if (text->property("class").toString().contains(u"warningText")) {
                EXPECT_EQ(text->palette().color(text->foregroundRole()), skin.Ink);
            }
    }
}

// The records' hint is shown whole, wrapped in the room beside the title and the buttons.
TEST_F(PrintViewTest, TheRecordsHintWrapsInsteadOfBeingCut)
{
    LabelDocument document = CsvLabel("codigo;nombre\n1;Ana\n");
    Open(document);
    for (const int width : {1280, 900}) {
        view_->resize(width, 760);
        Settle();
        auto* hint = Part<QLabel>("RecordClickHint");
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->text(), Texts::Current()[QStringLiteral("PrintRecordClickHint")]) << width;
        EXPECT_TRUE(hint->wordWrap());
        EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << width;
    }
}

// Under xvfb-run the page is drawn by a real X server and kept in the artefacts folder.
TEST_F(PrintViewTest, ScreenshotOfADataBoundLabel)
{
    if (!Testing::PictureFolder()) GTEST_SKIP() << "pictures are taken by the run under xvfb-run";
    LabelDocument document = CsvLabel(
        "codigo;nombre;ciudad;precio\n001;Ana Torres;Lima;12.50\n002;Beto Ruiz;Quito;8.00\n003;Carla Díaz;Bogotá;"
        "15.75\n004;Diego Paz;Cusco;3.20\n");
    AddPrompt(document);
    Testing::LoopbackPrinter printer;
    PrintViewModel& page = Open(document, {Printer(printer.Port(), QStringLiteral("zpl"))});
    WaitForRecords(page);
    page.Records().SetRecordMarked(0, true);
    page.Records().SetRecordMarked(2, true);
    SavePicture(*view_, QStringLiteral("print-page"));
}

}  // namespace
}  // namespace TarelBarcode

namespace TarelBarcode {
namespace {

TEST_F(PrintViewTest, ShowingADataBoundLabelChangesNothingAndLetsGoOfThePage)
{
    LabelDocument document = CsvLabel("codigo;nombre\n001;Ana\n002;Beto\n003;Carla\n");
    Testing::LoopbackPrinter printer;
    LabelDocument before = document;
    const QByteArray bytes = TlabSerializer::Serialize(before);
    PrintViewModel& page = Open(document, {Printer(printer.Port(), QStringLiteral("zpl"))});
    WaitForRecords(page);
    std::weak_ptr<const UI::ViewModels::RecordRowList> rows = page.Records().Rows().Source();
    ASSERT_FALSE(rows.expired());
    page.Leave();
    printView_->SetContext(nullptr);
    pages_.clear();
    Settle();
    EXPECT_TRUE(rows.expired());
    LabelDocument after = document;
    EXPECT_EQ(TlabSerializer::Serialize(after), bytes) << "the page wrote into the label";
}

}  // namespace
}  // namespace TarelBarcode
