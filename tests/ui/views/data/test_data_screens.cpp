#include "ViewsApp.h"
#include "support/Widgets.h"

#include "support/AwaitTask.h"
#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/data/DataViewerViewModel.h"
#include "ui/viewmodels/data/DataWizardViewModel.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/views/data/DataViewerView.h"
#include "ui/views/data/DataWizardView.h"
#include "ui/views/data/PasswordPromptWindow.h"
#include "ui/views/shell/ScreenRouter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace TarelBarcode {
namespace {

using namespace Core;
using Data::DataAccess;
using Testing::Child;
using UI::Localization::AppLanguage;
using UI::Localization::Texts;
using UI::ViewModels::DataViewerViewModel;
using UI::ViewModels::DataWizardViewModel;
using UI::Views::DataPasswordWindow;
using UI::Views::DataViewerWindow;
using UI::Views::DataWizardView;
using UI::Views::DataWizardWindow;
using Step = DataWizardViewModel::Step;

bool WaitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 10000);
}

// A text drawn in the skin's error colour has pixels close to it.
bool DrawnInErrorColour(QWidget* widget)
{
    return HasColour(widget, TarelBarcode::UI::Styles::Skins::Resource(QStringLiteral("TarelErrorInk")));
}

class DataScreens : public EnglishScreenTest {
protected:
    QString WriteCsv(const QByteArray& text)
    {
        const QString path = dir_.filePath(QStringLiteral("items.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QString MakeSqlite()
    {
        const QString path = dir_.filePath(QStringLiteral("stock.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("screens-setup"));
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE items (code TEXT, name TEXT, qty INTEGER)")));
            EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO items VALUES ('A1','Bolt',5),('B2','Nut',2)")));
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE owners (id INTEGER)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("screens-setup"));
        return path;
    }

    std::unique_ptr<DataWizardViewModel> Wizard(DataProviderKind kind)
    {
        auto pick = [](DataProviderKind) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        return std::make_unique<DataWizardViewModel>(document_, kind, access_, pick,
                                                     [] { return std::vector<Data::OdbcDataSource>{}; });
    }

    static void Next(DataWizardView& view)
    {
        const int before = view.Model().StepIndex();
        Child<QPushButton>(view, "NextButton")->click();
        WaitFor([&] { return !view.Model().IsBusy() && view.Model().StepIndex() != before; });
        Settle();
    }

    // A CSV wizard on the fields step, with a filter and a sort added.
    void CsvOnFields(DataWizardWindow& window)
    {
        DataWizardView& view = window.View();
        view.Model().ConnectionStep().SetFilePath(
            WriteCsv("code;name;LabelQty\nA1;Bolt with a rather long description here;3\n"
                     "B2;Nut;1\nC3;Gear;7\n"));
        Next(view);
    }

    LabelDocument document_;
    DataAccess access_{nullptr, {}};
};

TEST_F(DataScreens, ConnectionBlocksFollowTheKind)
{
    struct Case {
        const char* name;
        DataProviderKind kind;
        bool file, header, csv, server, db2i, integrated, odbc, login;
    };
    const Case cases[] = {
        {"csv", DataProviderKind::Csv, true, true, true, false, false, false, false, false},
        {"excel", DataProviderKind::Excel, true, true, false, false, false, false, false, false},
        {"sqlite", DataProviderKind::Sqlite, true, false, false, false, false, false, false, false},
        {"access", DataProviderKind::Access, true, false, false, false, false, false, false, false},
        {"sql server", DataProviderKind::SqlServer, false, false, false, true, false, true, false, true},
        {"mysql", DataProviderKind::MySql, false, false, false, true, false, false, false, true},
        {"ibm i", DataProviderKind::Db2i, false, false, false, true, true, false, false, true},
        {"odbc", DataProviderKind::Odbc, false, false, false, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        auto wizard = Wizard(c.kind);
        DataWizardView view(*wizard);
        EXPECT_EQ(!Child<QWidget>(view, "FileBlock")->isHidden(), c.file) << c.name;
        EXPECT_EQ(!Child<QWidget>(view, "HeaderBox")->isHidden(), c.header) << c.name;
        EXPECT_EQ(!Child<QWidget>(view, "CsvRows")->isHidden(), c.csv) << c.name;
        EXPECT_EQ(!Child<QWidget>(view, "ServerBlock")->isHidden(), c.server) << c.name;
        EXPECT_EQ(!Child<QWidget>(view, "Db2iOptions")->isHidden(), c.db2i) << c.name;
        EXPECT_EQ(!Child<QWidget>(view, "IntegratedBox")->isHidden(), c.integrated) << c.name;
        EXPECT_EQ(!Child<QWidget>(view, "OdbcBlock")->isHidden(), c.odbc) << c.name;
        EXPECT_EQ(!Child<QWidget>(view, "LoginBlock")->isHidden(), c.login) << c.name;
        EXPECT_FALSE(Child<QPushButton>(view, "TestButton")->isHidden()) << c.name;
        EXPECT_EQ(Child<QListWidget>(view, "WizardStepList")->count(), c.kind == DataProviderKind::Csv ? 6 : 7)
            << c.name;
        EXPECT_EQ(Child<QRadioButton>(view, "UseQuery")->isHidden(), !wizard->ConnectionStep().CanQuery()) << c.name;
        if (c.server) {
            EXPECT_EQ(Child<QLabel>(view, "DatabaseLabel")->text(),
                      Texts::Current()[c.kind == DataProviderKind::Db2i ? "DataLibrary" : "DataDatabase"])
                << c.name;
        }
    }
}

// The connection options' example is written in the screen's language, and follows a switch.
TEST_F(DataScreens, TheOptionsExampleIsInTheScreensLanguage)
{
    for (DataProviderKind kind : {DataProviderKind::Odbc, DataProviderKind::MySql}) {
        auto wizard = Wizard(kind);
        DataWizardView view(*wizard);
        EXPECT_EQ(Child<QLineEdit>(view, "Options")->placeholderText(), "key=value;key2=value2");
        Texts::Current().Use(AppLanguage::Spanish);
        EXPECT_EQ(Child<QLineEdit>(view, "Options")->placeholderText(), "clave=valor;clave2=valor2");
        Texts::Current().Use(AppLanguage::English);
    }
}

TEST_F(DataScreens, LoginAndCertificateFollowTheTicks)
{
    auto sqlServer = Wizard(DataProviderKind::SqlServer);
    DataWizardView server(*sqlServer);
    EXPECT_FALSE(Child<QWidget>(server, "LoginRows")->isHidden());
    EXPECT_FALSE(Child<QWidget>(server, "TrustBox")->isHidden());
    Child<QWidget>(server, "IntegratedBox")->findChild<QCheckBox*>()->click();
    EXPECT_TRUE(sqlServer->ConnectionStep().IntegratedSecurity());
    EXPECT_TRUE(Child<QWidget>(server, "LoginRows")->isHidden());
    EXPECT_FALSE(Child<QWidget>(server, "TrustBox")->isHidden());
    EXPECT_FALSE(Child<QLineEdit>(server, "Options")->isHidden());

    auto db2i = Wizard(DataProviderKind::Db2i);
    DataWizardView ibm(*db2i);
    QCheckBox* secure = Child<QWidget>(ibm, "Db2iOptions")->findChildren<QCheckBox*>().value(0);
    ASSERT_TRUE(secure);
    EXPECT_EQ(!Child<QWidget>(ibm, "TrustBox")->isHidden(), db2i->ConnectionStep().Secure());
    secure->click();
    EXPECT_EQ(!Child<QWidget>(ibm, "TrustBox")->isHidden(), db2i->ConnectionStep().Secure());
    secure->click();
    EXPECT_EQ(!Child<QWidget>(ibm, "TrustBox")->isHidden(), db2i->ConnectionStep().Secure());

    auto mysql = Wizard(DataProviderKind::MySql);
    DataWizardView my(*mysql);
    EXPECT_TRUE(Child<QWidget>(my, "TrustBox")->isHidden());

    // The port takes whole numbers up to 65535 and may be emptied.
    Child<QLineEdit>(my, "PortBox")->clear();
    QTest::keyClicks(Child<QLineEdit>(my, "PortBox"), QStringLiteral("3306"));
    EXPECT_EQ(mysql->ConnectionStep().Port(), 3306.0);
    Child<QLineEdit>(my, "PortBox")->selectAll();
    QTest::keyClicks(Child<QLineEdit>(my, "PortBox"), QStringLiteral("65536"));
    EXPECT_EQ(Child<QLineEdit>(my, "PortBox")->text(), QStringLiteral("6553"));
    QTest::keyClicks(Child<QLineEdit>(my, "PortBox"), QStringLiteral("x"));
    EXPECT_EQ(mysql->ConnectionStep().Port(), 6553.0);
    Child<QLineEdit>(my, "PortBox")->selectAll();
    QTest::keyClick(Child<QLineEdit>(my, "PortBox"), Qt::Key_Backspace);
    EXPECT_FALSE(mysql->ConnectionStep().Port());
}

TEST_F(DataScreens, CsvWalksThroughItsSixPages)
{
    auto wizard = Wizard(DataProviderKind::Csv);
    DataWizardWindow window(*wizard);
    window.show();
    DataWizardView& view = window.View();
    EXPECT_EQ(window.size(), QSize(900, 620));
    EXPECT_EQ(window.minimumSize(), QSize(760, 520));
    EXPECT_EQ(window.windowTitle(), wizard->Title());
    EXPECT_FALSE(Child<QPushButton>(view, "BackButton")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(view, "FinishButton")->isEnabled());

    // An error turns the status red; the next good status is not red.
    Child<QPushButton>(view, "NextButton")->click();
    WaitFor([&] { return !wizard->IsBusy(); });
    Settle();
    EXPECT_TRUE(wizard->StatusIsError());
    EXPECT_TRUE(UI::Styles::HasStyleClass(Child<QLabel>(view, "Status"), QStringLiteral("error")));
    EXPECT_TRUE(DrawnInErrorColour(Child<QLabel>(view, "Status")));

    CsvOnFields(window);
    ASSERT_EQ(wizard->CurrentStep(), Step::Fields) << wizard->Status().toStdString();
    EXPECT_FALSE(UI::Styles::HasStyleClass(Child<QLabel>(view, "Status"), QStringLiteral("error")));
    EXPECT_FALSE(DrawnInErrorColour(Child<QLabel>(view, "Status")));
    EXPECT_EQ(Child<QListWidget>(view, "WizardStepList")->currentRow(), 1);
    EXPECT_EQ(Child<QLabel>(view, "WizardStepTitle")->text(), wizard->StepTitle());
    EXPECT_EQ(Child<QWidget>(view, "FieldRows")->findChildren<QCheckBox*>().size(), 3);
    EXPECT_TRUE(Child<QPushButton>(view, "FinishButton")->isEnabled());

    // Clicking the step list changes nothing.
    QTest::mouseClick(Child<QListWidget>(view, "WizardStepList")->viewport(), Qt::LeftButton, {},
                      Child<QListWidget>(view, "WizardStepList")
                          ->visualItemRect(Child<QListWidget>(view, "WizardStepList")->item(4))
                          .center());
    Settle();
    EXPECT_EQ(wizard->StepIndex(), 1);
    EXPECT_EQ(Child<QListWidget>(view, "WizardStepList")->currentRow(), 1);

    Child<QWidget>(view, "FieldRows")->findChildren<QCheckBox*>()[1]->click();
    EXPECT_FALSE(wizard->FieldsStep().Fields()[1]->IsSelected());

    Next(view);
    ASSERT_EQ(wizard->CurrentStep(), Step::Filter);
    EXPECT_FALSE(Child<QLabel>(view, "NoFilters")->isHidden());
    wizard->FilterStep().AddFilter();
    Settle();
    EXPECT_TRUE(Child<QLabel>(view, "NoFilters")->isHidden());
    wizard->FilterStep().AddFilter();
    Settle();
    const auto stacks = Child<QWidget>(view, "FilterRows")->findChildren<QStackedWidget*>();
    // Each row has a first-column stack and a value stack; the first row shows "Where".
    ASSERT_EQ(stacks.size(), 4);
    EXPECT_EQ(stacks[0]->currentIndex(), 1);
    EXPECT_EQ(stacks[2]->currentIndex(), 0);
    EXPECT_EQ(stacks[2]->currentWidget()->toolTip(), Texts::Current()["DataJoinTip"]);
    const auto removes = Child<QWidget>(view, "FilterRows")->findChildren<QPushButton*>();
    ASSERT_EQ(removes.size(), 2);
    removes[1]->click();
    removes[0]->click();
    Settle();
    EXPECT_FALSE(Child<QLabel>(view, "NoFilters")->isHidden());
    EXPECT_FALSE(Child<QLabel>(view, "NoSort")->isHidden());
    wizard->FilterStep().AddSort();
    Settle();
    EXPECT_TRUE(Child<QLabel>(view, "NoSort")->isHidden());
    EXPECT_EQ(Child<QWidget>(view, "SortRows")->findChildren<QComboBox*>().size(), 2);

    Next(view);
    ASSERT_EQ(wizard->CurrentStep(), Step::Copies);
    Child<QRadioButton>(view, "FixedCopies")->click();
    EXPECT_TRUE(Child<QSpinBox>(view, "Copies")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(view, "QuantityField")->isEnabled());
    Child<QRadioButton>(view, "FieldCopies")->click();
    EXPECT_FALSE(Child<QSpinBox>(view, "Copies")->isEnabled());
    EXPECT_TRUE(Child<QComboBox>(view, "QuantityField")->isEnabled());
    EXPECT_EQ(Child<QComboBox>(view, "QuantityField")->currentText(), QStringLiteral("LabelQty"));
    EXPECT_EQ(Child<QSpinBox>(view, "Copies")->maximum(), 100000);
    EXPECT_EQ(Child<QSpinBox>(view, "Copies")->minimum(), 1);
    EXPECT_FALSE(Child<QWidget>(view, "OfflineRow")->isEnabled());
    EXPECT_TRUE(Child<QLabel>(view, "SnapshotHint")->parentWidget()->isHidden());
    wizard->CopiesStep().SetKeepCopy(true);
    EXPECT_TRUE(Child<QWidget>(view, "OfflineRow")->isEnabled());
    EXPECT_FALSE(Child<QLabel>(view, "SnapshotHint")->parentWidget()->isHidden());

    Next(view);
    ASSERT_EQ(wizard->CurrentStep(), Step::Objects);
    Next(view);
    ASSERT_EQ(wizard->CurrentStep(), Step::Preview);
    EXPECT_FALSE(Child<QPushButton>(view, "NextButton")->isEnabled());
    EXPECT_EQ(Child<QTableWidget>(view, "Preview")->columnCount(), wizard->PreviewStep().PreviewColumns().size());
    EXPECT_EQ(Child<QTableWidget>(view, "Preview")->rowCount(), 3);
    EXPECT_EQ(Child<QTableWidget>(view, "Preview")->columnWidth(0), 150);
    EXPECT_EQ(Child<QLabel>(view, "PreviewStatus")->text(), wizard->PreviewStep().PreviewStatus());

    Child<QPushButton>(view, "FinishButton")->click();
    WaitFor([&] { return !window.isVisible(); });
    EXPECT_TRUE(wizard->Accepted());
}

// A preview wider than its room, scrolled sideways, opens at its first column after Back and Next.
TEST_F(DataScreens, ThePreviewOpensAtItsFirstColumnAfterBackAndNext)
{
    auto wizard = Wizard(DataProviderKind::Csv);
    DataWizardWindow window(*wizard);
    window.show();
    DataWizardView& view = window.View();
    wizard->ConnectionStep().SetFilePath(WriteCsv("a;b;c;d;e;f;g;h;i;j\n1;2;3;4;5;6;7;8;9;10\n"));
    Next(view);
    ASSERT_EQ(wizard->CurrentStep(), Step::Fields) << wizard->Status().toStdString();
    for (int step = 0; step < 8 && wizard->CurrentStep() != Step::Preview; ++step) Next(view);
    ASSERT_EQ(wizard->CurrentStep(), Step::Preview) << wizard->Status().toStdString();
    auto* preview = Child<QTableWidget>(view, "Preview");
    QScrollBar* across = preview->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0) << "the columns fit: nothing to scroll";
    across->setValue(across->maximum());
    Child<QPushButton>(view, "BackButton")->click();
    Settle();
    ASSERT_NE(wizard->CurrentStep(), Step::Preview);
    Next(view);
    ASSERT_EQ(wizard->CurrentStep(), Step::Preview);
    EXPECT_EQ(across->value(), 0);
    EXPECT_EQ(preview->columnViewportPosition(0), 0);
}

// On the last page, where Finish is the primary button and Next is off, Enter finishes; the
// English wizard's Alt+N there presses nothing and types nothing into the file path.
TEST_F(DataScreens, EnterOnTheLastPageFinishes)
{
    auto wizard = Wizard(DataProviderKind::Csv);
    DataWizardWindow window(*wizard);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    DataWizardView& view = window.View();
    const QString path = WriteCsv("code;name\nA1;Bolt\n");
    auto* pathBox = Child<QLineEdit>(view, "FilePath");
    pathBox->setFocus();
    QTest::keyClick(pathBox, Qt::Key_N, Qt::AltModifier);
    Settle();
    EXPECT_FALSE(pathBox->text().contains(u'n')) << pathBox->text().toStdString();
    wizard->ConnectionStep().SetFilePath(path);
    Next(view);
    for (int step = 0; step < 8 && wizard->CurrentStep() != Step::Preview; ++step) Next(view);
    ASSERT_EQ(wizard->CurrentStep(), Step::Preview) << wizard->Status().toStdString();
    ASSERT_FALSE(wizard->NextCommand()->CanExecute());
    QTest::keyClick(Child<QTableWidget>(view, "Preview"), Qt::Key_Return);
    WaitFor([&] { return wizard->Accepted(); });
    EXPECT_TRUE(wizard->Accepted());
}

// After Back and another file the fields step starts from that file's fields: a field both files
// have keeps its tick, the new file's others are ticked as on a first read.
TEST_F(DataScreens, AnotherFileAfterBackStartsFromItsOwnFields)
{
    auto wizard = Wizard(DataProviderKind::Csv);
    DataWizardWindow window(*wizard);
    window.show();
    DataWizardView& view = window.View();
    wizard->ConnectionStep().SetFilePath(WriteCsv("code;name;qty\nA1;Bolt;3\n"));
    Next(view);
    ASSERT_EQ(wizard->CurrentStep(), Step::Fields) << wizard->Status().toStdString();
    Child<QWidget>(view, "FieldRows")->findChildren<QCheckBox*>()[1]->click();  // name off
    Child<QPushButton>(view, "BackButton")->click();
    Settle();
    const QString other = dir_.filePath(QStringLiteral("other.csv"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("sku;name;price\nX9;Gear;2\n");
    file.close();
    wizard->ConnectionStep().SetFilePath(other);
    Next(view);
    ASSERT_EQ(wizard->CurrentStep(), Step::Fields) << wizard->Status().toStdString();
    QStringList shown;
    for (const QCheckBox* box : Child<QWidget>(view, "FieldRows")->findChildren<QCheckBox*>())
        shown << box->text() + (box->isChecked() ? QStringLiteral("+") : QStringLiteral("-"));
    EXPECT_EQ(shown, (QStringList{"sku+", "name-", "price+"}));
}

TEST_F(DataScreens, SqliteListsItsTablesAndTakesAQuery)
{
    auto wizard = Wizard(DataProviderKind::Sqlite);
    DataWizardWindow window(*wizard);
    window.show();
    DataWizardView& view = window.View();
    wizard->ConnectionStep().SetFilePath(MakeSqlite());
    Next(view);
    ASSERT_EQ(wizard->CurrentStep(), Step::Table) << wizard->Status().toStdString();
    EXPECT_EQ(Child<QListWidget>(view, "WizardTables")->count(), 2);
    Child<QListWidget>(view, "WizardTables")->setCurrentRow(0);
    EXPECT_EQ(wizard->TableStep().SelectedTable(), Child<QListWidget>(view, "WizardTables")->item(0)->text());
    Child<QRadioButton>(view, "UseQuery")->click();
    EXPECT_TRUE(wizard->TableStep().UseQuery());
    EXPECT_TRUE(Child<QListWidget>(view, "WizardTables")->isHidden());
    EXPECT_FALSE(Child<QWidget>(view, "QueryPane")->isHidden());
    // Return in the query editor makes a new line, not Next.
    Child<QPlainTextEdit>(view, "Sql")->setFocus();
    QTest::keyClicks(Child<QPlainTextEdit>(view, "Sql"), QStringLiteral("SELECT code"));
    QTest::keyClick(Child<QPlainTextEdit>(view, "Sql"), Qt::Key_Return);
    QTest::keyClicks(Child<QPlainTextEdit>(view, "Sql"), QStringLiteral("FROM items"));
    Settle();
    EXPECT_EQ(wizard->TableStep().Sql(), QStringLiteral("SELECT code\nFROM items"));
    EXPECT_EQ(wizard->CurrentStep(), Step::Table);
    // Elsewhere Enter is Next, and Escape cancels.
    Child<QRadioButton>(view, "UseTable")->setFocus();
    QTest::keyClick(Child<QRadioButton>(view, "UseTable"), Qt::Key_Return);
    WaitFor([&] { return wizard->CurrentStep() == Step::Fields; });
    EXPECT_EQ(wizard->CurrentStep(), Step::Fields) << wizard->Status().toStdString();
    QTest::keyClick(Child<QRadioButton>(view, "UseTable"), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(wizard->Accepted());
}

TEST_F(DataScreens, PasswordPromptAnswers)
{
    DataSourceBinding binding;
    binding.Provider = DataProviderKind::Odbc;
    binding.Connection->User = QStringLiteral("ana");
    binding.Connection->Dsn = QStringLiteral("Stock");
    EXPECT_EQ(DataPasswordWindow::PromptText(binding), QStringLiteral("Password for user ana on Stock:"));
    binding.Connection->Server = QStringLiteral("db1");
    EXPECT_EQ(DataPasswordWindow::PromptText(binding), QStringLiteral("Password for user ana on db1:"));
    binding.Connection = std::nullopt;
    EXPECT_EQ(DataPasswordWindow::PromptText(binding), QStringLiteral("Password for user  on :"));

    struct Case {
        const char* name;
        QString typed;
        bool untickRemember;
        Qt::Key key;
        std::optional<QString> password;
        bool remember;
    };
    const Case cases[] = {
        {"enter accepts", QStringLiteral("s3cret"), false, Qt::Key_Return, QStringLiteral("s3cret"), true},
        {"spaces kept", QStringLiteral("  "), false, Qt::Key_Return, QStringLiteral("  "), true},
        {"remember unticked", QStringLiteral("pw"), true, Qt::Key_Return, QStringLiteral("pw"), false},
        {"empty is nothing", QString(), false, Qt::Key_Return, std::nullopt, false},
        {"escape cancels", QStringLiteral("pw"), false, Qt::Key_Escape, std::nullopt, false},
    };
    for (const Case& c : cases) {
        QWidget owner;
        owner.show();
        Outcome<std::optional<Data::PasswordAnswer>> outcome;
        Watch(DataPasswordWindow::AskAsync(&owner, binding), outcome);
        Settle();
        auto* window = owner.findChild<DataPasswordWindow*>();
        ASSERT_TRUE(window) << c.name;
        EXPECT_EQ(window->width(), 420) << c.name;
        EXPECT_TRUE(Child<QCheckBox>(window, "RememberBox")->isChecked()) << c.name;
        EXPECT_EQ(Child<QLineEdit>(window, "PasswordBox")->echoMode(), QLineEdit::Password);
        QTest::keyClicks(Child<QLineEdit>(window, "PasswordBox"), c.typed);
        if (c.untickRemember) Child<QCheckBox>(window, "RememberBox")->click();
        QTest::keyClick(Child<QLineEdit>(window, "PasswordBox"), c.key);
        WaitFor([&] { return outcome.Ready(); });
        ASSERT_TRUE(outcome.Ready()) << c.name;
        const auto& answer = *outcome.Value;
        EXPECT_EQ(answer.has_value(), c.password.has_value()) << c.name;
        if (answer && c.password) {
            EXPECT_EQ(answer->Password, *c.password) << c.name;
            EXPECT_EQ(answer->Remember, c.remember) << c.name;
        }
    }
}

TEST_F(DataScreens, ViewerShowsRowsSearchesAndReportsFailures)
{
    LabelDocument label;
    DataSourceBinding binding;
    binding.Connection->FilePath = WriteCsv("code;name\nA1;JOSÉ\nB2;Maria\nC3;Ana\n");
    binding.Connection->Delimiter = QStringLiteral(";");
    label.DataSource = binding;
    DataViewerViewModel model(label, access_);
    DataViewerWindow window(model);
    window.show();
    EXPECT_EQ(window.size(), QSize(980, 600));
    EXPECT_EQ(window.windowTitle(), model.Title());
    Child<QPushButton>(window.View(), "ReloadButton")->click();
    WaitFor([&] { return !model.IsLoading() && !model.Rows().isEmpty(); });
    Settle();
    auto& view = window.View();
    EXPECT_EQ(Child<QTableWidget>(view, "Grid")->rowCount(), 3);
    EXPECT_EQ(Child<QTableWidget>(view, "Grid")->columnCount(), 2);
    EXPECT_EQ(Child<QTableWidget>(view, "Grid")->columnWidth(1), 150);
    EXPECT_EQ(Child<QLabel>(view, "Status")->text(), QStringLiteral("3 rows shown · 2 columns"));
    QTest::keyClicks(Child<QLineEdit>(view, "SearchBox"), QStringLiteral("jose"));
    EXPECT_EQ(Child<QTableWidget>(view, "Grid")->rowCount(), 1);
    EXPECT_EQ(Child<QTableWidget>(view, "Grid")->item(0, 1)->text(), QStringLiteral("JOSÉ"));
    EXPECT_FALSE(UI::Styles::HasStyleClass(Child<QLabel>(view, "Status"), QStringLiteral("error")));

    ASSERT_TRUE(QFile::remove(*binding.Connection->FilePath));
    Child<QPushButton>(view, "ReloadButton")->click();
    WaitFor([&] { return model.IsError(); });
    Settle();
    EXPECT_EQ(Child<QTableWidget>(view, "Grid")->rowCount(), 1);
    EXPECT_TRUE(UI::Styles::HasStyleClass(Child<QLabel>(view, "Status"), QStringLiteral("error")));
    EXPECT_TRUE(DrawnInErrorColour(Child<QLabel>(view, "Status")));

    Child<QPushButton>(view, "CloseButton")->click();
    Settle();
    EXPECT_FALSE(window.isVisible());
}

// Under xvfb-run every step of the wizard, the viewer and the password prompt are drawn by a real
// X server and kept as pictures in the build's artefacts folder.
class DataScreenshots : public DataScreens {
protected:
    static void Shoot(QWidget& widget, const QString& name) { SavePicture(widget, QStringLiteral("data-") + name); }
};

TEST_F(DataScreenshots, EveryStepAndTheViewer)
{
    Texts::Current().Use(AppLanguage::Spanish);
    {
        auto wizard = Wizard(DataProviderKind::Csv);
        DataWizardWindow window(*wizard);
        window.show();
        Shoot(window, QStringLiteral("wizard-1-connection-csv"));
        CsvOnFields(window);
        Shoot(window, QStringLiteral("wizard-3-fields"));
        Next(window.View());
        wizard->FilterStep().AddFilter();
        wizard->FilterStep().AddPromptFilter();
        wizard->FilterStep().AddSort();
        Shoot(window, QStringLiteral("wizard-4-filter"));
        Next(window.View());
        wizard->CopiesStep().SetKeepCopy(true);
        Shoot(window, QStringLiteral("wizard-5-copies"));
        Next(window.View());
        Shoot(window, QStringLiteral("wizard-6-objects"));
        wizard->FilterStep().Filters()[1]->SetFixedValue(QString());
        wizard->FilterStep().RemoveFilter(wizard->FilterStep().Filters()[1]);
        wizard->FilterStep().RemoveFilter(wizard->FilterStep().Filters()[0]);
        Next(window.View());
        Shoot(window, QStringLiteral("wizard-7-preview"));
    }
    {
        auto wizard = Wizard(DataProviderKind::Sqlite);
        DataWizardWindow window(*wizard);
        window.show();
        wizard->ConnectionStep().SetFilePath(MakeSqlite());
        Next(window.View());
        Shoot(window, QStringLiteral("wizard-2-table"));
        Child<QRadioButton>(window.View(), "UseQuery")->click();
        Shoot(window, QStringLiteral("wizard-2-query"));
    }
    for (auto [kind, name] :
         {std::pair{DataProviderKind::SqlServer, "sqlserver"}, std::pair{DataProviderKind::Db2i, "ibmi"},
          std::pair{DataProviderKind::Odbc, "odbc"}, std::pair{DataProviderKind::MySql, "mysql"}}) {
        auto wizard = Wizard(kind);
        DataWizardWindow window(*wizard);
        window.show();
        Shoot(window, QStringLiteral("wizard-1-connection-") + QString::fromLatin1(name));
    }
    {
        LabelDocument label;
        DataSourceBinding binding;
        binding.Connection->FilePath = WriteCsv("código;descripción;precio;existencias\nA1;Tornillo hexagonal de acero "
                                                "inoxidable;1.25;100\nB2;Tuerca;0.40;250\nC3;Arandela;0.10;1000\n");
        binding.Connection->Delimiter = QStringLiteral(";");
        label.DataSource = binding;
        DataViewerViewModel model(label, access_);
        DataViewerWindow window(model);
        window.show();
        TarelBarcode::Testing::Await(model.LoadAsync());
        Shoot(window, QStringLiteral("viewer"));
    }
    {
        QWidget owner;
        owner.resize(600, 400);
        owner.show();
        DataSourceBinding binding;
        binding.Provider = DataProviderKind::MySql;
        binding.Connection->User = QStringLiteral("almacen");
        binding.Connection->Server = QStringLiteral("db.example.lan");
        Outcome<std::optional<Data::PasswordAnswer>> outcome;
        Watch(DataPasswordWindow::AskAsync(&owner, binding), outcome);
        auto* window = owner.findChild<DataPasswordWindow*>();
        ASSERT_TRUE(window);
        Shoot(*window, QStringLiteral("password"));
        TarelBarcode::Testing::Child<QPushButton>(window, QStringLiteral("CancelButton"))->click();
        WaitFor([&] { return outcome.Ready(); });
    }
    Texts::Current().Use(AppLanguage::English);
}

}  // namespace
}  // namespace TarelBarcode

namespace TarelBarcode {
namespace {

template <class Window>
Window* OpenWindow()
{
    Window* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<Window*>(w); window && window->isVisible()) found = window;
            return found != nullptr;
        },
        5000);
    if (!shown) ADD_FAILURE() << Window::staticMetaObject.className() << " did not show within 5 s";
    return found;
}

TEST_F(DataScreens, ShellOpensTheWizardAndTheViewerOverTheLabel)
{
    UI::Services::AppSettings settings;
    const Rendering::PrintedMeasure measure;
    UI::ViewModels::MainViewModelServices parts;
    parts.SettingsPath = dir_.filePath(QStringLiteral("settings.json"));
    UI::Views::ScreenRouter shell(settings, measure, std::move(parts));
    UI::ViewModels::MainViewModel& main = shell.ViewModel();

    // Closed by Cancel: the label keeps no source.
    main.DataSource().NewDataSourceCommand()->Execute(QVariant::fromValue(Core::DataProviderKind::Csv));
    DataWizardWindow* cancelled = OpenWindow<DataWizardWindow>();
    ASSERT_TRUE(cancelled);
    Child<QPushButton>(cancelled->View(), "CancelButton")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cancelled->isVisible(); }, 5000));
    Settle();
    EXPECT_FALSE(main.Controller().Document().DataSource);

    main.DataSource().NewDataSourceCommand()->Execute(QVariant::fromValue(Core::DataProviderKind::Csv));
    DataWizardWindow* window = OpenWindow<DataWizardWindow>();
    ASSERT_TRUE(window);
    window->View().Model().ConnectionStep().SetFilePath(WriteCsv("code;name\nA1;Bolt\nB2;Nut\n"));
    Next(window->View());
    ASSERT_TRUE(Child<QPushButton>(window->View(), "FinishButton")->isEnabled());
    Child<QPushButton>(window->View(), "FinishButton")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.Controller().Document().DataSource.has_value(); }, 5000));
    ASSERT_TRUE(main.Controller().Document().DataSource);
    EXPECT_EQ(main.Controller().Document().DataSource->Fields,
              (QStringList{QStringLiteral("code"), QStringLiteral("name")}));

    main.DataSource().ViewDataCommand()->Execute();
    DataViewerWindow* viewer = OpenWindow<DataViewerWindow>();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Child<QTableWidget>(viewer->View(), "Grid")->rowCount() == 2; }, 5000));
    EXPECT_EQ(Child<QTableWidget>(viewer->View(), "Grid")->rowCount(), 2);
    Child<QPushButton>(viewer->View(), "CloseButton")->click();
    // The view model goes with the shell: the screens' runs end first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.DataSource().ViewDataCommand()->IsRunning(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.DataSource().NewDataSourceCommand()->IsRunning(); }, 5000));
}

}  // namespace
}  // namespace TarelBarcode
