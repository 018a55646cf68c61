#include "core/languages/PrinterLanguages.h"
#include "core/model/EnumNames.h"
#include "printing/PrinterTransports.h"
#include "support/Looks.h"
#include "support/LoopbackPrinter.h"
#include "support/PictureChecks.h"
#include "ui/controls/CodePanelView.h"
#include "ui/localization/Texts.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/CodePanelViewModel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::ViewModels;
using TarelBarcode::UI::Controls::CodePanelView;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;

namespace {

const IPrinterLanguage& Language(const char* id)
{
    return *PrinterLanguages::Find(QString::fromLatin1(id));
}

LabelDocument Label()
{
    LabelDocument d;
    d.Setup.Width = 60000;
    d.Setup.Height = 40000;
    auto text = std::make_unique<TextObject>();
    text->Name = QStringLiteral("Price");
    text->X = 2000;
    text->Y = 2000;
    text->Width = 20000;
    text->Height = 5000;
    text->Source = ValueSource::Fixed(QStringLiteral("ÑANDÚ 12,50"));
    d.Objects.push_back(std::move(text));
    return d;
}

// ZPL with two findings of its own: one the label check also makes, one only a compiler makes.
class EchoingLanguage final : public IPrinterLanguage {
public:
    QString Id() const override { return QStringLiteral("echo"); }
    QString DisplayName() const override { return QStringLiteral("Echo"); }
    QString FileExtension() const override { return QStringLiteral("..ech"); }
    using IPrinterLanguage::Compile;
    CompileResult Compile(const LabelDocument& document, const PrintJob& job,
                          const CompileOptions& options) const override
    {
        CompileResult result = Language("zpl").Compile(document, job, options);
        result.Warnings = {PrintWarning::Of(WarningCode::GraphicImage, QStringLiteral("Logo"), QStringLiteral("10")),
                           PrintWarning::Of(WarningCode::ObjectOutsideLabel, QStringLiteral("Far"))};
        return result;
    }
};

class FakePicker final : public ICodeSavePicker {
public:
    std::optional<SaveFileRequest> Asked;
    std::optional<QString> Answer;
    void PickSaveFile(const SaveFileRequest& request, std::function<void(std::optional<QString>)> done) override
    {
        Asked = request;
        done(Answer);
    }
};

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct CodePanel : ::testing::Test {
    LabelDocument document = Label();
    CodePanelViewModel panel{PrinterLanguages::All(), false};
    void SetUp() override { Texts::Current().Use(AppLanguage::Spanish); }
};

}  // namespace

TEST(CodePanelStart, WithoutLanguagesOrDocumentItShowsNothing)
{
    CodePanelViewModel empty({}, false);
    EXPECT_EQ(empty.SelectedLanguage(), nullptr);
    EXPECT_THROW(empty.Show(nullptr), std::invalid_argument);
    LabelDocument d = Label();
    empty.Show(&d);
    EXPECT_EQ(empty.Code(), QString());
    EXPECT_EQ(empty.ByteCount(), 0);
    EXPECT_TRUE(empty.Bytes().isEmpty());
    EXPECT_FALSE(empty.ExportRequest());

    CodePanelViewModel languages(PrinterLanguages::All(), false);
    EXPECT_EQ(languages.SelectedLanguage(), PrinterLanguages::All().front());
    EXPECT_TRUE(languages.IsExpanded());
    try {
        languages.Show(nullptr);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "document");
    }
}

TEST(CodePanelStart, ATabletStartsCollapsedWithItsHeaderShowing)
{
    qputenv("TAREL_TABLET", "1");
    CodePanelViewModel tablet(PrinterLanguages::All());
    qunsetenv("TAREL_TABLET");
    CodePanelViewModel desk(PrinterLanguages::All());
    EXPECT_FALSE(tablet.IsExpanded());
    EXPECT_TRUE(desk.IsExpanded());

    CodePanelView view;
    view.SetViewModel(&tablet);
    view.resize(1000, 300);
    view.show();
    auto* body = view.findChild<QWidget*>(QStringLiteral("Body"));
    auto* collapse = view.findChild<QToolButton*>(QStringLiteral("Collapse"));
    EXPECT_FALSE(body->isVisible());
    EXPECT_TRUE(view.findChild<QComboBox*>(QStringLiteral("Language"))->isVisible());
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("ByteCount"))->isVisible());
    EXPECT_EQ(collapse->property("ExpandAngle").toDouble(), 180.0);
    collapse->click();
    EXPECT_TRUE(tablet.IsExpanded());
    EXPECT_TRUE(body->isVisible());
    EXPECT_EQ(collapse->property("ExpandAngle").toDouble(), 0.0);
}

TEST_F(CodePanel, ShowAndEachLanguageChangeRecompile)
{
    panel.Show(&document);
    const QString zpl = panel.Code();
    EXPECT_TRUE(zpl.startsWith(QStringLiteral("^XA"))) << zpl.toStdString();
    EXPECT_EQ(panel.ByteCount(), panel.Bytes().size());
    EXPECT_EQ(panel.Bytes(), Language("zpl").Compile(document, PrintJob()).Data);

    // The new code is in place by the time the language change is announced.
    QString codeWhenAnnounced;
    QObject::connect(&panel, &CodePanelViewModel::SelectedLanguageChanged, [&] { codeWhenAnnounced = panel.Code(); });
    QSignalSpy announced(&panel, &CodePanelViewModel::SelectedLanguageChanged);
    panel.SetSelectedLanguage(&Language("tspl"));
    EXPECT_EQ(announced.count(), 1);
    EXPECT_NE(panel.Code(), zpl);
    EXPECT_EQ(codeWhenAnnounced, panel.Code());
    panel.SetSelectedLanguage(&Language("tspl"));
    EXPECT_EQ(announced.count(), 1);

    // An edit shows after the host's Recompile, and only then.
    static_cast<TextObject*>(document.Objects[0].get())->Source = ValueSource::Fixed(QStringLiteral("OTRO"));
    const QString before = panel.Code();
    EXPECT_FALSE(before.contains(QStringLiteral("OTRO")));
    panel.Recompile();
    EXPECT_TRUE(panel.Code().contains(QStringLiteral("OTRO")));
}

TEST_F(CodePanel, BytesAreTheLanguagesEncodingNotTheShownText)
{
    panel.SetSelectedLanguage(&Language("escpos"));
    panel.Show(&document);
    EXPECT_EQ(panel.ByteCount(), panel.Bytes().size());
    EXPECT_NE(panel.Bytes(), panel.Code().toUtf8());
    const auto request = panel.ExportRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->SuggestedName, QStringLiteral("etiqueta.bin"));
}

TEST_F(CodePanel, ARecompileClearsTheSendStatusButNotItsErrorFlag)
{
    panel.SetSendStatus(QStringLiteral("Enviados 120 bytes a «Bodega»."));
    panel.SetSendIsError(true);
    panel.Recompile();  // no document yet: the status stays
    EXPECT_EQ(panel.SendStatus(), QStringLiteral("Enviados 120 bytes a «Bodega»."));
    panel.Show(&document);
    EXPECT_EQ(panel.SendStatus(), QString());
    EXPECT_TRUE(panel.SendIsError());
    panel.SetSendStatus(QStringLiteral("x"));
    panel.SetSelectedLanguage(&Language("cpcl"));
    EXPECT_EQ(panel.SendStatus(), QString());
}

TEST_F(CodePanel, ThePrintersRfidDecidesTheJob)
{
    document.Rfid.Enabled = true;
    auto hasWarning = [&] {
        for (const PrintWarning& w : panel.Warnings()->Items())
            if (w.Code == WarningCode::RfidPrinterWithoutRfid) return true;
        return false;
    };
    struct Case {
        const char* name;
        std::optional<bool> printer;
        std::optional<bool> stored;
        bool commands;
    } cases[] = {
        {"capability left open", std::nullopt, std::nullopt, true},
        {"printer without an encoder", false, std::nullopt, false},
        {"printer with an encoder", true, std::nullopt, true},
        {"stored job already without", false, false, false},
        {"stored job says none but the printer has one", true, false, true},
    };
    for (const Case& c : cases) {
        PrintJobSettings s;
        s.PrinterHasRfid = c.stored;
        s.Values[QStringLiteral("Lote")] = QStringLiteral("A1");
        panel.SetPrinterHasRfid(c.printer);
        panel.Show(&document, PrintJob(s));
        EXPECT_EQ(panel.Code().contains(QStringLiteral("^RFW")), c.commands) << c.name;
        EXPECT_EQ(hasWarning(), !c.commands) << c.name;
        EXPECT_EQ(panel.Job().PrinterHasRfid(), c.stored) << c.name;  // the stored job is kept
        EXPECT_EQ(panel.Job().Values().at(QStringLiteral("Lote")), QStringLiteral("A1")) << c.name;
    }
}

TEST_F(CodePanel, WarningsMergeTheLabelCheckFirstWithoutRepeats)
{
    auto far = std::make_unique<RectangleObject>();
    far->Name = QStringLiteral("Far");
    far->X = 200000;
    far->Y = 2000;
    far->Width = 5000;
    far->Height = 5000;
    document.Objects.push_back(std::move(far));
    EchoingLanguage echo;
    CodePanelViewModel own({&echo}, false);
    QSignalSpy reset(own.Warnings(), &QAbstractItemModel::modelReset);
    own.Show(&document);
    const std::vector<PrintWarning> expected = {
        PrintWarning::Of(WarningCode::ObjectOutsideLabel, QStringLiteral("Far")),
        PrintWarning::Of(WarningCode::GraphicImage, QStringLiteral("Logo"), QStringLiteral("10")),
    };
    EXPECT_EQ(own.Warnings()->Items(), expected);
    EXPECT_EQ(reset.count(), 1);  // the whole list at once, so a view builds its rows once
    EXPECT_EQ(own.Warnings()->data(own.Warnings()->index(1)).toString(),
              QStringLiteral("Logo: imagen enviada como gráfico (10 bytes)."));

    // A recompile with the same warnings leaves the list as it is.
    own.Recompile();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(own.Warnings()->Items(), expected);
    // The extension loses every leading dot.
    EXPECT_EQ(own.ExportRequest()->SuggestedName, QStringLiteral("etiqueta.ech"));
}

TEST_F(CodePanel, ExportAsksThePickerAndWritesTheBytesTheSendDelivers)
{
    QTemporaryDir dir;
    FakePicker picker;
    CodePanelView view;
    view.SetViewModel(&panel);
    view.SetSavePicker(&picker);

    view.OnExport();  // nothing compiled yet: no dialog
    EXPECT_FALSE(picker.Asked);

    panel.Show(&document);
    view.OnExport();  // cancelled: nothing written, no status
    ASSERT_TRUE(picker.Asked);
    const SaveFileRequest expected{
        QStringLiteral("Exportar"),
        QStringLiteral("etiqueta.zpl"),
        QStringLiteral("zpl"),
        {{QStringLiteral("ZPL II"), {QStringLiteral("*.zpl")}}, {QStringLiteral("PRN"), {QStringLiteral("*.prn")}}}};
    EXPECT_EQ(*picker.Asked, expected);
    EXPECT_EQ(panel.SendStatus(), QString());

    // An existing, longer file is replaced whole.
    const QString path = dir.filePath(QStringLiteral("etiqueta.zpl"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
    }
    picker.Answer = path;
    view.OnExport();
    const QByteArray exported = Read(path);
    EXPECT_EQ(exported, panel.Bytes());
    EXPECT_FALSE(panel.SendIsError());

    // What the send hands to a network printer is byte for byte the exported file.
    Testing::LoopbackPrinter printer;
    Printing::PrinterProfile profile;
    profile.Host = QStringLiteral("127.0.0.1");
    profile.Port = printer.Port();
    Printing::PrinterTransports::Create(profile)->SendAsync(panel.Bytes()).waitForFinished();
    const auto received = printer.NextJob();
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, exported);
}

TEST_F(CodePanel, AFailedExportIsReportedAndKeepsWhatWasThere)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    panel.Show(&document);
    EXPECT_FALSE(panel.ExportTo(blocker + QStringLiteral("/etiqueta.zpl")));
    EXPECT_TRUE(panel.SendIsError());
    EXPECT_TRUE(panel.SendStatus().startsWith(QStringLiteral("No se pudo guardar «etiqueta.zpl».")))
        << panel.SendStatus().toStdString();
    EXPECT_FALSE(panel.SendStatus().contains(QLatin1Char('\n')));
    EXPECT_FALSE(panel.SendStatus().contains(QStringLiteral("^XA")));  // never the code itself
    EXPECT_EQ(Read(blocker), QByteArray("keep"));
}

TEST_F(CodePanel, CopyPutsTheCodeOnTheClipboardOnlyWhenThereIsSome)
{
    CodePanelView view;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("kept"));
    view.OnCopy();  // no panel
    view.SetViewModel(&panel);
    view.OnCopy();  // no document: empty code
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
    panel.Show(&document);
    view.OnCopy();
    EXPECT_EQ(clipboard->text(), panel.Code());
}

TEST_F(CodePanel, TheViewFollowsThePanel)
{
    CodePanelView view;
    view.SetViewModel(&panel);
    view.resize(1100, 300);
    view.show();
    auto* language = view.findChild<QComboBox*>(QStringLiteral("Language"));
    auto* bytes = view.findChild<QLabel*>(QStringLiteral("ByteCount"));
    auto* code = view.findChild<QPlainTextEdit*>(QStringLiteral("Code"));
    auto* status = view.findChild<QLabel*>(QStringLiteral("SendStatus"));
    auto* send = view.findChild<QToolButton*>(QStringLiteral("Send"));
    auto* none = view.findChild<QLabel*>(QStringLiteral("NoWarnings"));
    ASSERT_EQ(language->count(), 8);
    EXPECT_EQ(language->currentText(), QStringLiteral("ZPL II"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("ExportExtension"))->text(), QStringLiteral(".zpl"));
    EXPECT_EQ(bytes->text(), QStringLiteral("0 bytes"));
    EXPECT_FALSE(send->isEnabled());  // no send command yet

    panel.Show(&document);
    EXPECT_EQ(code->toPlainText(), QString(panel.Code()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(none->isVisible());
    language->setCurrentIndex(1);
    EXPECT_EQ(panel.SelectedLanguage(), PrinterLanguages::All()[1]);
    EXPECT_EQ(code->toPlainText(), QString(panel.Code()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // A long label: the byte count with group separators of the current language.
    for (int i = 0; i < 80; ++i) {
        auto text = std::make_unique<TextObject>();
        text->Name = QStringLiteral("T%1").arg(i);
        text->Source = ValueSource::Fixed(QStringLiteral("Texto número %1").arg(i));
        document.Objects.push_back(std::move(text));
    }
    panel.Recompile();
    ASSERT_GE(panel.ByteCount(), 1000);
    EXPECT_EQ(bytes->text(), QLocale(QStringLiteral("es-419")).toString(panel.ByteCount()) + QStringLiteral(" bytes"));
    EXPECT_TRUE(bytes->text().contains(QLatin1Char(','))) << bytes->text().toStdString();

    // Warnings replace the all-clear line; the status shows its error look.
    auto far = std::make_unique<RectangleObject>();
    far->Name = QStringLiteral("Far");
    far->X = 500000;
    far->Width = far->Height = 1000;
    document.Objects.push_back(std::move(far));
    panel.Recompile();
    EXPECT_FALSE(none->isVisible());
    EXPECT_FALSE(view.findChildren<QLabel*>(QStringLiteral("WarningItem")).isEmpty());
    panel.SetSendIsError(true);
    panel.SetSendStatus(QString(600, QLatin1Char('e')));
    EXPECT_TRUE(UI::Styles::HasStyleClass(status, QStringLiteral("error")));
    EXPECT_EQ(status->toolTip().size(), 600);
    EXPECT_LT(status->text().size(), 600);
    // The error reads in every look, as wide as the window at its default size and at 1100 by 720.
    panel.SetSendStatus(QStringLiteral("No se pudo guardar «etiqueta.zpl». Permiso denegado"));
    for (const int width : {1280, SmallWindow.width()})
        for (const Look& look : EveryLook()) {
            const UseLook used(look);
            view.resize(width, 300);
            TarelBarcode::Testing::CheckedPicture(
                view,
                QStringLiteral("code-panel") + (width == SmallWindow.width() ? QStringLiteral("-1100") : QString())
                    + look.Suffix);
        }

    // The send button follows the host's command.
    bool allowed = false;
    int sent = 0;
    Command command([&] { ++sent; }, [&](const QVariant&) { return allowed; });
    panel.SetSendToPrinter(&command);
    EXPECT_FALSE(send->isEnabled());
    allowed = true;
    command.NotifyCanExecuteChanged();
    EXPECT_TRUE(send->isEnabled());
    send->click();
    EXPECT_EQ(sent, 1);
}

// The collapse chevron is drawn in the ink of the skin in use, also after a skin change: started in
// night and switched to light, it must not stay in night's pale ink on the light bar.
TEST_F(CodePanel, TheChevronFollowsASkinChange)
{
    using UI::Services::AppSkin;
    using UI::Styles::Skins;
    struct Case {
        const char* name;
        AppSkin from;
        AppSkin to;
    };
    // What the skins change for the whole program comes back afterwards for the tests that follow.
    const AppSkin skinBefore = Skins::Current();
    const QPalette paletteBefore = QApplication::palette();
    const QString sheetBefore = qApp->styleSheet();
    const Case cases[] = {
        {"night to light", AppSkin::TarelNight, AppSkin::TarelLight},
        {"light to night", AppSkin::TarelLight, AppSkin::TarelNight},
        {"light to high contrast", AppSkin::TarelLight, AppSkin::HighContrast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Skins::Apply(c.from);
        CodePanelView view;
        view.SetViewModel(&panel);
        view.resize(1100, 300);
        view.show();
        QApplication::processEvents();
        Skins::Apply(c.to);
        auto* chevron = view.findChild<QToolButton*>(QStringLiteral("Collapse"));
        ASSERT_NE(chevron, nullptr);
        const QImage shot = TarelBarcode::Testing::CheckedPicture(
            *chevron, QStringLiteral("code-panel-chevron-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
        const QRect icon((shot.width() - 14) / 2, (shot.height() - 14) / 2, 14, 14);
        EXPECT_GT(TarelBarcode::Testing::ShareOfColour(shot, icon, ink, 40), 0.02)
            << "no stroke in the ink " << ink.name().toStdString();
    }
    Skins::Apply(skinBefore);
    QApplication::setPalette(paletteBefore);
    qApp->setStyleSheet(sheetBefore);
}

// Typing asks for a compile with every key: one compile comes once the keys pause, and the
// bytes asked for in the meantime are compiled at once.
TEST_F(CodePanel, CompilesAskedForSoonComeOnceTheEditsPause)
{
    panel.Show(&document);
    QSignalSpy compiled(&panel, &CodePanelViewModel::CodeChanged);
    auto& text = static_cast<TextObject&>(*document.Objects.front());
    for (const char* typed : {"A", "AB", "ABC"}) {
        text.Source = ValueSource::Fixed(QString::fromLatin1(typed));
        panel.RecompileSoon();
        QTest::qWait(CodePanelViewModel::PauseBeforeCompile / 5);
    }
    EXPECT_EQ(compiled.count(), 0) << "compiled while typing";
    EXPECT_TRUE(panel.IsCompilePending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return compiled.count() > 0; }, 2000));
    EXPECT_EQ(compiled.count(), 1);
    EXPECT_TRUE(panel.Code().contains(QStringLiteral("ABC")));

    text.Source = ValueSource::Fixed(QStringLiteral("ABCD"));
    panel.RecompileSoon();
    panel.CompletePendingCompile();
    EXPECT_FALSE(panel.IsCompilePending());
    EXPECT_TRUE(QString::fromLatin1(panel.Bytes()).contains(QStringLiteral("ABCD")));
}

// A compile replaces the warnings at once: the view builds its rows once, each as tall as its
// text before anything is drawn, also with no events run in between.
TEST_F(CodePanel, TheWarningRowsAreLaidOutWithTheCompile)
{
    CodePanelView view;
    view.SetViewModel(&panel);
    view.resize(1100, 300);
    view.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    QSignalSpy resets(panel.Warnings(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(panel.Warnings(), &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 5; ++i) {
        auto far = std::make_unique<RectangleObject>();
        far->Name = QStringLiteral("Far%1").arg(i);
        far->X = 500000 + i * 1000;
        far->Width = far->Height = 1000;
        document.Objects.push_back(std::move(far));
    }
    panel.Show(&document);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    const auto rows = view.findChildren<QLabel*>(QStringLiteral("WarningItem"));
    ASSERT_GE(rows.size(), 5);
    for (const QLabel* row : rows) {
        EXPECT_TRUE(row->isVisible());
        EXPECT_GE(row->height(), row->heightForWidth(row->width())) << row->text().toStdString();
        EXPECT_GT(row->width(), 100);
    }
}

// "No warnings" reads on the panel in the light, night and high-contrast skins.
TEST_F(CodePanel, TheAllClearLineReadsInEverySkin)
{
    // The skins are applied to the whole application: its look is put back after.
    const QPalette palette = QApplication::palette();
    const QString sheet = qApp->styleSheet();
    CodePanelView view;
    view.SetViewModel(&panel);
    view.resize(1100, 300);
    view.show();
    panel.Show(&document);
    for (const auto skin :
         {UI::Services::AppSkin::TarelLight, UI::Services::AppSkin::TarelNight, UI::Services::AppSkin::HighContrast}) {
        UI::Styles::Skins::Apply(skin);
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        auto* none = view.findChild<QLabel*>(QStringLiteral("NoWarnings"));
        ASSERT_TRUE(none->isVisible());
        auto* pane = none->parentWidget();
        TarelBarcode::Testing::ExpectLegible(*pane, pane->grab().toImage(), Core::EnumName(skin));
    }
    UI::Styles::Skins::Apply(UI::Services::AppSkin::TarelLight);
    qApp->setStyleSheet(sheet);
    QApplication::setPalette(palette);
}
