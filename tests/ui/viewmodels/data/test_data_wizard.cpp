#include "core/model/LabelLayout.h"
#include "core/model/TlabSerializer.h"
#include "support/AwaitTask.h"
#include "support/PrivateMariaDb.h"
#include "support/QtTestApp.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/data/DataWizardViewModel.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <map>

namespace TarelBarcode {
namespace {

using namespace Core;
using Data::DataAccess;
using UI::Localization::AppLanguage;
using UI::Localization::Texts;
using UI::ViewModels::DataWizardViewModel;
using Step = DataWizardViewModel::Step;

class MemorySecrets final : public UI::Services::ISecretStore {
public:
    std::optional<QString> Retrieve(const QString& name) override
    {
        auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    void Store(const QString& name, const std::optional<QString>& value) override
    {
        if (value && !value->isEmpty())
            values[name] = *value;
        else
            values.erase(name);
    }
    std::map<QString, QString> values;
};

class DataWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Testing::EnsureCoreApplication();
        Texts::Current().Use(AppLanguage::English);
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override { Texts::Current().Use(AppLanguage::Spanish); }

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
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wizard-setup"));
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE items (code TEXT, name TEXT, qty INTEGER)")));
            EXPECT_TRUE(
                q.exec(QStringLiteral("INSERT INTO items VALUES ('A1','Bolt',5),('B2','Nut',2),('C3','Gear',9)")));
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE owners (id INTEGER)")));
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE log (x INTEGER)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("wizard-setup"));
        return path;
    }

    std::unique_ptr<DataWizardViewModel> Wizard(DataProviderKind kind, std::optional<QString> picked = std::nullopt)
    {
        auto pick = [picked](DataProviderKind) -> QCoro::Task<std::optional<QString>> { co_return picked; };
        return std::make_unique<DataWizardViewModel>(document_, kind, access_, pick,
                                                     [] { return std::vector<Data::OdbcDataSource>{}; });
    }

    static void Wait(QCoro::Task<> task) { TarelBarcode::Testing::Await(std::move(task)); }

    QTemporaryDir dir_;
    LabelDocument document_;
    MemorySecrets secrets_;
    DataAccess access_{&secrets_, {}};
};

TEST_F(DataWizardTest, CsvReachesTheFieldsInOneStepAndFinishesFromThere)
{
    auto wizard = Wizard(DataProviderKind::Csv);
    EXPECT_EQ(wizard->Steps().size(), 6u);
    bool closed = false;
    QObject::connect(wizard.get(), &DataWizardViewModel::CloseRequested, [&] { closed = true; });

    Wait(wizard->NextAsync());  // no path yet
    EXPECT_EQ(wizard->CurrentStep(), Step::Connection);
    EXPECT_TRUE(wizard->StatusIsError());
    EXPECT_EQ(wizard->Status(), QStringLiteral("Choose the data file."));

    wizard->ConnectionStep().SetFilePath(WriteCsv("code;name;LabelQty\nA1;Bolt;3\nB2;Nut;1\n"));
    Wait(wizard->NextAsync());
    EXPECT_EQ(wizard->CurrentStep(), Step::Fields) << wizard->Status().toStdString();
    EXPECT_FALSE(wizard->StatusIsError());
    EXPECT_EQ(wizard->Status(), QStringLiteral("3 fields, 2 records read."));
    ASSERT_EQ(wizard->FieldsStep().Fields().size(), 3);
    EXPECT_EQ(wizard->FieldsStep().Fields()[0]->Sample(), QStringLiteral("A1"));
    EXPECT_EQ(wizard->CopiesStep().QuantityField(), QStringLiteral("LabelQty"));
    EXPECT_TRUE(wizard->CanFinish());

    wizard->FieldsStep().Fields()[2]->SetIsSelected(false);
    Wait(wizard->FinishAsync());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(wizard->Accepted());
    LabelDocument document;
    wizard->ApplyTo(document);
    ASSERT_TRUE(document.DataSource);
    EXPECT_EQ(document.DataSource->Fields, (QStringList{"code", "name"}));
    EXPECT_FALSE(document.DataSource->Table);
    EXPECT_EQ(document.Variables.size(), 2u);
    EXPECT_EQ(document.Objects.size(), 2u);  // a new binding offers one text per field
}

TEST_F(DataWizardTest, AFileWithoutATableStopsAtTheConnection)
{
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919) % 251);
    for (const QByteArray& bytes : {QByteArray(), noise}) {
        auto wizard = Wizard(DataProviderKind::Csv, WriteCsv(bytes));
        Wait(wizard->BrowseAsync());
        EXPECT_TRUE(wizard->StatusIsError());
        EXPECT_TRUE(wizard->Status().startsWith(QStringLiteral("The file holds no readable table.")))
            << wizard->Status().toStdString();
        Wait(wizard->NextAsync());
        EXPECT_EQ(wizard->CurrentStep(), Step::Connection);
        EXPECT_FALSE(wizard->CanFinish());
    }
}

TEST_F(DataWizardTest, StoredDelimitersAndEncodings)
{
    struct Case {
        const char* name;
        std::optional<QString> delimiter;
        int index;
    } cases[] = {
        {"backslash-t", QStringLiteral("\\t"), 3},
        {"real tab", QStringLiteral("\t"), 3},
        {"semicolon", QStringLiteral(";"), 1},
        {"other", QStringLiteral(":"), 0},
        {"none", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        DataSourceBinding binding;
        binding.Connection->Delimiter = c.delimiter;
        binding.Connection->Encoding = QStringLiteral("UTF-8");  // exact comparison: detect
        document_.DataSource = binding;
        auto wizard = Wizard(DataProviderKind::Csv);
        EXPECT_EQ(wizard->ConnectionStep().DelimiterIndex(), c.index) << c.name;
        EXPECT_EQ(wizard->ConnectionStep().EncodingIndex(), 0) << c.name;
        EXPECT_FALSE(wizard->ObjectsStep().CreateObjects()) << c.name;
    }
    auto wizard = Wizard(DataProviderKind::Csv);
    wizard->ConnectionStep().SetDelimiterIndex(3);
    EXPECT_EQ(wizard->Build().Connection->Delimiter, QStringLiteral("\\t"));
}

TEST_F(DataWizardTest, Utf16FilesReadInEitherByteOrderAndTheListOffersUtf16)
{
    EXPECT_EQ(UI::ViewModels::DataConnectionStep::EncodingOptions().value(3), QStringLiteral("UTF-16"));
    const QString text = QStringLiteral("código;nombre\nA1;Perno\n");
    const QByteArray little(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray big = little;
    for (qsizetype i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
    for (const QByteArray& bytes : {QByteArray("\xFF\xFE") + little, QByteArray("\xFE\xFF") + big}) {
        for (const int encoding : {0, 3}) {
            auto wizard = Wizard(DataProviderKind::Csv);
            wizard->ConnectionStep().SetFilePath(WriteCsv(bytes));
            wizard->ConnectionStep().SetEncodingIndex(encoding);
            Wait(wizard->NextAsync());
            ASSERT_EQ(wizard->CurrentStep(), Step::Fields) << wizard->Status().toStdString();
            ASSERT_EQ(wizard->FieldsStep().Fields().size(), 2);
            EXPECT_EQ(wizard->FieldsStep().Fields()[0]->Name(), QStringLiteral("código"));
            EXPECT_EQ(wizard->FieldsStep().Fields()[0]->Sample(), QStringLiteral("A1"));
            EXPECT_EQ(wizard->Build().Connection->Encoding,
                      encoding == 3 ? std::optional(QStringLiteral("utf-16")) : std::nullopt);
        }
    }
    DataSourceBinding binding;
    binding.Connection->Encoding = QStringLiteral("utf-16");
    document_.DataSource = binding;
    EXPECT_EQ(Wizard(DataProviderKind::Csv)->ConnectionStep().EncodingIndex(), 3);
}

// One table and one record read as one, not as "1 sheets or tables.", "1 records read." and "1 records.".
TEST_F(DataWizardTest, OneTableAndOneRecordAreCountedInTheSingular)
{
    const QString path = dir_.filePath(QStringLiteral("one.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wizard-one"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE items (code TEXT, name TEXT)")));
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO items VALUES ('A1','Bolt')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("wizard-one"));
    auto wizard = Wizard(DataProviderKind::Sqlite, path);
    Wait(wizard->BrowseAsync());
    EXPECT_EQ(wizard->Status(), QStringLiteral("File OK: 1 sheet or table."));
    Wait(wizard->NextAsync());
    wizard->TableStep().SetSelectedTable(QStringLiteral("items"));
    Wait(wizard->NextAsync());
    ASSERT_EQ(wizard->CurrentStep(), Step::Fields) << wizard->Status().toStdString();
    EXPECT_EQ(wizard->Status(), QStringLiteral("2 fields, 1 record read."));
    for (int step = 0; step < 8 && wizard->CurrentStep() != Step::Preview; ++step) Wait(wizard->NextAsync());
    ASSERT_EQ(wizard->CurrentStep(), Step::Preview) << wizard->Status().toStdString();
    EXPECT_EQ(wizard->PreviewStep().PreviewStatus(), QStringLiteral("1 record."));
}

TEST_F(DataWizardTest, SqliteListsTablesPreviewsAndRefusesWrites)
{
    auto wizard = Wizard(DataProviderKind::Sqlite, MakeSqlite());
    Wait(wizard->BrowseAsync());
    EXPECT_EQ(wizard->Status(), QStringLiteral("File OK: 3 sheets or tables.")) << wizard->Status().toStdString();
    EXPECT_TRUE(wizard->TableStep().Tables().contains(QStringLiteral("items")));

    Wait(wizard->NextAsync());
    ASSERT_EQ(wizard->CurrentStep(), Step::Table);
    wizard->TableStep().SetUseQuery(true);
    wizard->TableStep().SetSql(QStringLiteral("UPDATE items SET qty = 0"));
    Wait(wizard->NextAsync());
    EXPECT_EQ(wizard->CurrentStep(), Step::Table);
    EXPECT_TRUE(wizard->StatusIsError());
    EXPECT_FALSE(wizard->Status().isEmpty());

    wizard->TableStep().SetUseQuery(false);
    wizard->TableStep().SetSelectedTable(QStringLiteral("items"));
    Wait(wizard->NextAsync());
    ASSERT_EQ(wizard->CurrentStep(), Step::Fields) << wizard->Status().toStdString();
    EXPECT_EQ(wizard->CopiesStep().QuantityField(), QStringLiteral("qty"));

    auto* filter = wizard->FilterStep().AddFilter();
    filter->SetField(QStringLiteral("qty"));
    filter->SetOperatorIndex(static_cast<int>(DataFilterOperator::Greater));
    filter->SetFixedValue(QStringLiteral("3"));
    wizard->FilterStep().AddSort()->SetDirectionIndex(1);  // code, descending
    for (int step = 0; step < 8 && wizard->CurrentStep() != Step::Preview; ++step) Wait(wizard->NextAsync());
    ASSERT_EQ(wizard->CurrentStep(), Step::Preview) << wizard->Status().toStdString();
    EXPECT_EQ(wizard->PreviewStep().PreviewColumns(), (QStringList{"code", "name", "qty"}));
    ASSERT_EQ(wizard->PreviewStep().PreviewRecords().size(), 2);
    EXPECT_EQ(wizard->PreviewStep().PreviewRecords()[0].Cells.first(), QStringLiteral("C3"));
    EXPECT_EQ(wizard->PreviewStep().PreviewStatus(), QStringLiteral("2 records."));

    // Back on the table step, Next again without a change reads nothing and keeps the rows.
    for (int step = 0; step < 8 && wizard->CurrentStep() != Step::Table; ++step) wizard->Back();
    ASSERT_EQ(wizard->CurrentStep(), Step::Table);
    Wait(wizard->NextAsync());
    EXPECT_EQ(wizard->FilterStep().Filters().size(), 1);
    EXPECT_EQ(wizard->FilterStep().Filters()[0], filter);
    EXPECT_TRUE(wizard->Status().isEmpty());
}

TEST_F(DataWizardTest, QueryPlaceholdersAndPromptFiltersBecomeVariablesOnlyWhileUsed)
{
    auto existing = std::make_unique<KeyboardInputVariable>();
    existing->Name = QStringLiteral("Lote");
    document_.Variables.emplace_back(std::move(existing));
    auto wizard = Wizard(DataProviderKind::Sqlite);
    wizard->ConnectionStep().SetFilePath(MakeSqlite());
    wizard->TableStep().SetUseQuery(true);
    wizard->TableStep().SetSql(
        QStringLiteral("SELECT code, name FROM items WHERE code <> {Code} OR code = {code} OR name = {lote}"));
    wizard->TableStep().SetSelectedTable(QStringLiteral("items"));
    ASSERT_TRUE(TarelBarcode::Testing::Await(wizard->LoadColumnsAsync())) << wizard->Status().toStdString();
    ASSERT_EQ(wizard->NewVariables().size(), 1u);
    EXPECT_EQ(wizard->NewVariables()[0]->Name, QStringLiteral("Code"));

    auto* first = wizard->FilterStep().AddPromptFilter();
    wizard->FilterStep().AddPromptFilter();
    EXPECT_EQ(wizard->NewVariables()[1]->Name, QStringLiteral("Buscar_code"));
    EXPECT_EQ(wizard->NewVariables()[2]->Name, QStringLiteral("Buscar_code2"));
    EXPECT_EQ(wizard->NewVariables()[1]->PromptText, QStringLiteral("code to print"));
    wizard->FilterStep().RemoveFilter(first);

    LabelDocument document = document_;
    wizard->ApplyTo(document);
    QStringList names;
    for (const auto& v : document.Variables) names << v->Name;
    EXPECT_TRUE(names.contains(QStringLiteral("Code")));
    EXPECT_TRUE(names.contains(QStringLiteral("Buscar_code2")));
    EXPECT_FALSE(names.contains(QStringLiteral("Buscar_code")));
    EXPECT_EQ(document.DataSource->Table, QStringLiteral("items"));  // query mode keeps the table

    // The binding survives the label file.
    LabelDocument copy = TlabSerializer::Deserialize(TlabSerializer::Serialize(document));
    EXPECT_EQ(*copy.DataSource, *document.DataSource);
    EXPECT_EQ(copy.Variables.size(), document.Variables.size());
}

TEST_F(DataWizardTest, ApplyKeepsFieldVariablesUsedAnywhere)
{
    // A label bound to items with every field, each used somewhere but "name".
    auto variableOf = [](const char* name, const char* field) {
        auto v = std::make_unique<DatabaseFieldVariable>();
        v->Name = QString::fromLatin1(name);
        v->FieldName = QString::fromLatin1(field);
        return v;
    };
    DataSourceBinding binding;
    binding.Provider = DataProviderKind::Csv;
    binding.Connection->FilePath = WriteCsv("a,b,c,d,e,f,g\n1,2,3,4,5,6,7\n");
    document_.DataSource = binding;
    const char* const fields[] = {"a", "b", "c", "d", "e", "f", "g"};
    for (const char* f : fields) document_.Variables.emplace_back(variableOf(f, f));
    auto group = std::make_unique<GroupObject>();
    auto barcode = std::make_unique<BarcodeObject>();
    barcode->Source = ValueSource::Variable(QStringLiteral("A"));
    group->Children.emplace_back(std::move(barcode));
    document_.Objects.emplace_back(std::move(group));
    auto image = std::make_unique<ImageObject>();
    image->Source = ValueSource::Variable(QStringLiteral("b"));
    document_.Objects.emplace_back(std::move(image));
    document_.Rfid.Security.AccessCode = ValueSource::Variable(QStringLiteral("c"));
    auto formula = std::make_unique<FormulaVariable>();
    formula->Name = QStringLiteral("total");
    formula->Expression = QStringLiteral("[d] * 2");
    document_.Variables.emplace_back(std::move(formula));
    auto counter = std::make_unique<CounterVariable>();
    counter->Name = QStringLiteral("n");
    counter->Reset = CounterReset::OnVariableChange;
    counter->ResetVariableName = QStringLiteral("e");
    document_.Variables.emplace_back(std::move(counter));
    DataFilter filter;
    filter.Field = QStringLiteral("a");
    filter.Value = ValueSource::Variable(QStringLiteral("f"));
    document_.DataSource->Filters.push_back(filter);

    auto wizard = Wizard(DataProviderKind::Csv);
    ASSERT_TRUE(TarelBarcode::Testing::Await(wizard->LoadColumnsAsync())) << wizard->Status().toStdString();
    for (auto* field : wizard->FieldsStep().Fields()) field->SetIsSelected(field->Name() == QStringLiteral("a"));
    wizard->FilterStep().AddFilter()->SetField(QStringLiteral("a"));
    Wait(wizard->FinishAsync());
    ASSERT_TRUE(wizard->Accepted()) << wizard->Status().toStdString();

    LabelDocument document = document_;
    wizard->ApplyTo(document);
    QStringList kept;
    for (const auto& v : document.Variables)
        if (v->Kind() == VariableKind::DatabaseField) kept << v->Name;
    EXPECT_EQ(kept, (QStringList{"a", "b", "c", "d", "e"})) << "f was only named by the old filters, g by nothing";
    EXPECT_TRUE(document.Objects.size() == 2u);  // reopening offers no new texts
}

TEST_F(DataWizardTest, TextObjectsAreSpacedAndNamedFreely)
{
    struct Case {
        const char* name;
        int32_t height;
        int fields;
        int32_t lastY;
        double points;
    } cases[] = {
        {"three fields", 50000, 3, 14000, 12.0},
        {"twenty fields", 50000, 20, 59000, 9.0},
        {"low label", 3000, 2, 5000, 9.0},
    };
    for (const Case& c : cases) {
        LabelDocument document;
        document.Setup.Height = c.height;
        QStringList fields;
        for (int i = 0; i < c.fields; ++i) {
            auto v = std::make_unique<DatabaseFieldVariable>();
            v->Name = v->FieldName = QStringLiteral("F%1").arg(i);
            document.Variables.emplace_back(std::move(v));
            fields << QStringLiteral("f%1").arg(i);
        }
        auto taken = std::make_unique<TextObject>();
        taken->Name = QStringLiteral("f0");
        document.Objects.emplace_back(std::move(taken));
        DataWizardViewModel::AddTextObjects(document, fields);
        ASSERT_EQ(document.Objects.size(), static_cast<size_t>(c.fields + 1)) << c.name;
        const auto& last = static_cast<const TextObject&>(*document.Objects.back());
        EXPECT_EQ(last.Y, c.lastY) << c.name;
        EXPECT_EQ(last.Font.SizePoints, c.points) << c.name;
        EXPECT_EQ(document.Objects[1]->Name, QStringLiteral("F0 2")) << c.name;
    }
}

// The new texts never cover what the label holds: below its objects while there is room, else in
// a column beside them.
TEST_F(DataWizardTest, TextObjectsGoWhereTheLabelHasRoom)
{
    struct Case {
        const char* name;
        int32_t height;
        int32_t x, y;  // the first new text's corner
    } cases[] = {
        {"room below the barcode", 50000, 2000, 24000},
        {"no room below: beside it", 30000, 44000, 2000},
    };
    for (const Case& c : cases) {
        LabelDocument document;
        document.Setup.Width = 100000;
        document.Setup.Height = c.height;
        QStringList fields;
        for (int i = 0; i < 3; ++i) {
            auto v = std::make_unique<DatabaseFieldVariable>();
            v->Name = v->FieldName = QStringLiteral("F%1").arg(i);
            document.Variables.emplace_back(std::move(v));
            fields << QStringLiteral("f%1").arg(i);
        }
        auto code = std::make_unique<BarcodeObject>();
        code->X = 2000;
        code->Y = 2000;
        code->Width = 40000;
        code->Height = 20000;
        document.Objects.emplace_back(std::move(code));
        DataWizardViewModel::AddTextObjects(document, fields);
        ASSERT_EQ(document.Objects.size(), 4u) << c.name;
        EXPECT_EQ(document.Objects[1]->X, c.x) << c.name;
        EXPECT_EQ(document.Objects[1]->Y, c.y) << c.name;
        const auto barcode = TarelBarcode::Core::LabelLayout::Bounds(*document.Objects[0]);
        for (size_t i = 1; i < document.Objects.size(); ++i) {
            const auto& text = *document.Objects[i];
            const bool over =
                text.X >= barcode.X && text.X < barcode.Right() && text.Y >= barcode.Y && text.Y < barcode.Bottom();
            EXPECT_FALSE(over) << c.name << ": text " << i << " starts on the barcode";
        }
    }
}

TEST_F(DataWizardTest, BuildOfTheTypedValues)
{
    struct Case {
        const char* name;
        std::optional<double> copies;
        int32_t expected;
    } cases[] = {{"empty", std::nullopt, 1}, {"zero", 0.0, 1}, {"huge", 250000.0, 100000}, {"fraction", 2.7, 2}};
    auto wizard = Wizard(DataProviderKind::MySql);
    for (const Case& c : cases) {
        wizard->CopiesStep().SetCopies(c.copies);
        EXPECT_EQ(wizard->Build().Copies, c.expected) << c.name;
    }
    wizard->ConnectionStep().SetPort(0.0);
    wizard->ConnectionStep().SetServer(QStringLiteral("   "));
    wizard->ConnectionStep().SetDatabase(QStringLiteral("  "));
    const DataSourceBinding binding = wizard->Build();
    EXPECT_FALSE(binding.Connection->Port);
    EXPECT_EQ(binding.Connection->Server, QString());
    EXPECT_FALSE(binding.Connection->Database);

    // New server connections check the certificate; IBM i also starts on TLS.
    EXPECT_FALSE(Wizard(DataProviderKind::SqlServer)->ConnectionStep().TrustServerCertificate());
    auto ibmi = Wizard(DataProviderKind::Db2i);
    EXPECT_TRUE(ibmi->ConnectionStep().Secure());
    EXPECT_FALSE(ibmi->ConnectionStep().TrustServerCertificate());
    EXPECT_TRUE(ibmi->ConnectionStep().ShowTrustCertificate());

    auto sql = Wizard(DataProviderKind::SqlServer);
    sql->ConnectionStep().SetPassword(QStringLiteral("pw"));
    EXPECT_EQ(sql->PasswordOrNull(), QStringLiteral("pw"));
    sql->ConnectionStep().SetIntegratedSecurity(true);
    EXPECT_FALSE(sql->PasswordOrNull());
    auto file = Wizard(DataProviderKind::Sqlite);
    file->ConnectionStep().SetPassword(QStringLiteral("pw"));
    EXPECT_FALSE(file->PasswordOrNull());
}

TEST_F(DataWizardTest, OdbcSourcesFillTheDsn)
{
    auto pick = [](DataProviderKind) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    DataWizardViewModel wizard(document_, DataProviderKind::Odbc, access_, pick, [] {
        return std::vector<Data::OdbcDataSource>{{QStringLiteral("Stock"), QStringLiteral("MariaDB"), true}};
    });
    EXPECT_EQ(wizard.ConnectionStep().Dsn(), QStringLiteral("Stock"));
    wizard.ConnectionStep().SetDsn(QStringLiteral("  stock "));
    EXPECT_EQ(wizard.ConnectionStep().DsnInfo(), QStringLiteral("System DSN · driver: MariaDB"));
    wizard.ConnectionStep().SetDsnSources({});
    EXPECT_EQ(wizard.ConnectionStep().DsnInfo(), Texts::Current()[QStringLiteral("DataDsnNone")]);
}

class DataWizardOnMariaDb : public DataWizardTest {
protected:
    static constexpr const char* Password = "Wz;{p}=1";
    void SetUp() override
    {
        DataWizardTest::SetUp();
        std::string whyNot;
        server_ = Testing::PrivateMariaDb::Instance(&whyNot);
        ASSERT_NE(server_, nullptr) << whyNot;
        static bool loaded = false;
        if (!loaded) {
            std::string output;
            ASSERT_TRUE(server_->Run(R"(
CREATE DATABASE almacen;
CREATE TABLE almacen.piezas (codigo VARCHAR(10), nombre VARCHAR(20), cantidad INT);
INSERT INTO almacen.piezas VALUES ('P1','Eje',4),('P2','Tuerca',12),('P3','Rueda',7),('P4','Muelle',1);
CREATE USER 'asistente'@'127.0.0.1' IDENTIFIED BY 'Wz;{p}=1';
GRANT SELECT ON almacen.* TO 'asistente'@'127.0.0.1';
)",
                                     &output))
                << output;
            loaded = true;
        }
    }

    std::unique_ptr<DataWizardViewModel> ServerWizard()
    {
        auto wizard = Wizard(DataProviderKind::MySql);
        wizard->ConnectionStep().SetServer(QStringLiteral("127.0.0.1"));
        wizard->ConnectionStep().SetPort(server_->Port());
        wizard->ConnectionStep().SetDatabase(QStringLiteral("almacen"));
        wizard->ConnectionStep().SetUser(QStringLiteral("asistente"));
        wizard->ConnectionStep().SetPassword(QString::fromLatin1(Password));
        return wizard;
    }

    Testing::PrivateMariaDb* server_ = nullptr;
};

TEST_F(DataWizardOnMariaDb, BindsWithAFilterAndASortAndRemembersAsWished)
{
    auto wizard = ServerWizard();
    Wait(wizard->NextAsync());
    ASSERT_EQ(wizard->CurrentStep(), Step::Table) << wizard->Status().toStdString();
    EXPECT_EQ(wizard->Status(), QStringLiteral("Connection OK: 1 table or view."));
    Wait(wizard->NextAsync());
    ASSERT_EQ(wizard->CurrentStep(), Step::Fields) << wizard->Status().toStdString();
    EXPECT_EQ(wizard->CopiesStep().QuantityField(), QStringLiteral("cantidad"));

    auto* filter = wizard->FilterStep().AddFilter();
    filter->SetField(QStringLiteral("cantidad"));
    filter->SetOperatorIndex(static_cast<int>(DataFilterOperator::GreaterOrEqual));
    filter->SetFixedValue(QStringLiteral("4"));
    auto* sort = wizard->FilterStep().AddSort();
    sort->SetField(QStringLiteral("nombre"));
    for (int step = 0; step < 8 && wizard->CurrentStep() != Step::Preview; ++step) Wait(wizard->NextAsync());
    ASSERT_EQ(wizard->CurrentStep(), Step::Preview) << wizard->Status().toStdString();
    ASSERT_EQ(wizard->PreviewStep().PreviewRecords().size(), 3) << wizard->Status().toStdString();
    EXPECT_EQ(wizard->PreviewStep().PreviewRecords()[0].Cells[1], QStringLiteral("Eje"));
    EXPECT_EQ(wizard->PreviewStep().PreviewRecords()[2].Cells[1], QStringLiteral("Tuerca"));

    Wait(wizard->FinishAsync());
    ASSERT_TRUE(wizard->Accepted());
    LabelDocument document;
    wizard->ApplyTo(document);
    const QString key = DataAccess::SecretKey(*document.DataSource);
    EXPECT_EQ(secrets_.values[key], QString::fromLatin1(Password));
    EXPECT_EQ(document.DataSource->Filters.size(), 1u);
    LabelDocument copy = TlabSerializer::Deserialize(TlabSerializer::Serialize(document));
    EXPECT_EQ(*copy.DataSource, *document.DataSource);

    // Unticking "remember" on the next run removes the stored password.
    document_ = document;
    auto again = Wizard(DataProviderKind::MySql);
    EXPECT_EQ(again->ConnectionStep().Password(), QString::fromLatin1(Password));
    again->ConnectionStep().SetRememberPassword(false);
    Wait(again->FinishAsync());
    ASSERT_TRUE(again->Accepted()) << again->Status().toStdString();
    EXPECT_FALSE(secrets_.values.count(key));
}

TEST_F(DataWizardOnMariaDb, FailuresExplainThemselvesWithoutThePassword)
{
    auto wizard = ServerWizard();
    wizard->ConnectionStep().SetOptions(QStringLiteral("Server=evil.example;connect_timeout=5"));
    Wait(wizard->TestAsync());
    EXPECT_TRUE(wizard->StatusIsError());
    EXPECT_TRUE(wizard->Status().contains(QStringLiteral("Server"), Qt::CaseInsensitive))
        << wizard->Status().toStdString();

    wizard->ConnectionStep().SetOptions(QString());
    wizard->ConnectionStep().SetUser(QStringLiteral("nadie"));
    Wait(wizard->NextAsync());
    EXPECT_EQ(wizard->CurrentStep(), Step::Connection);
    EXPECT_TRUE(wizard->StatusIsError());
    EXPECT_FALSE(wizard->Status().contains(QString::fromLatin1(Password))) << wizard->Status().toStdString();

    wizard->ConnectionStep().SetUser(QStringLiteral("asistente"));
    wizard->ConnectionStep().SetTableName(QStringLiteral("piezas"));
    Wait(wizard->TestAsync());
    EXPECT_EQ(wizard->Status(), QStringLiteral("Connection OK: table piezas has 3 fields."));
    EXPECT_EQ(wizard->TableStep().Tables(), QStringList{QStringLiteral("piezas")});
    EXPECT_EQ(wizard->TableStep().SelectedTable(), QStringLiteral("piezas"));
}

}  // namespace
}  // namespace TarelBarcode
