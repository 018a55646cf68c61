#include "ViewsApp.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace TarelBarcode;
namespace Bind = TarelBarcode::UI::Views::Bind;

namespace {

class Form : public UI::ViewModels::ObservableObject {
    Q_OBJECT
public:
    QStringList Options() const { return options_; }
    void Refill(QStringList options)
    {
        options_ = std::move(options);
        Notify(&Form::OptionsChanged);
    }
    int Index() const { return index_; }
    void SetIndex(int index) { SetProperty(index_, index, &Form::IndexChanged); }
    QString Name() const { return name_; }
    void SetName(const QString& name) { SetProperty(name_, name, &Form::NameChanged); }

signals:
    void OptionsChanged();
    void IndexChanged();
    void NameChanged();

private:
    QStringList options_{"Fijo", "Variable", "Base de datos"};
    int index_ = 2;
    QString name_ = "Lote";
};

TEST(ViewBindings, AListRefilledKeepsItsChoice)
{
    // A panel refresh gives the same items again; a language switch gives them in other words.
    ViewsApp();
    Form form;
    QComboBox list;
    Bind::Choice(&list, TAREL_GET(form, Options), TAREL_PROP(form, Index));
    ASSERT_EQ(list.currentIndex(), 2);
    struct Case {
        const char* name;
        QStringList items;
    };
    const Case cases[] = {
        {"the same items again", {"Fijo", "Variable", "Base de datos"}},
        {"the items in another language", {"Fixed", "Variable", "Database"}},
    };
    for (const Case& c : cases) {
        form.Refill(c.items);
        EXPECT_EQ(list.count(), 3) << c.name;
        EXPECT_EQ(list.currentIndex(), 2) << c.name;
        EXPECT_EQ(list.currentText(), c.items[2]) << c.name;
        EXPECT_EQ(form.Index(), 2) << c.name << ": the model's choice stays too";
    }
}

// A refresh that brings the same items leaves the list alone, so a port or source name typed, and
// the row chosen, stay; other items refill it without a signal.
TEST(ViewBindings, ListsRefreshedByTheKitKeepWhatTheUserHas)
{
    ViewsApp();
    namespace Kit = UI::Views::Form;
    QComboBox ports;
    ports.setEditable(true);
    QSignalSpy typed(&ports, &QComboBox::currentTextChanged);
    Kit::SetItems(&ports, {"COM1", "COM2"}, QStringLiteral("COM7"));
    EXPECT_EQ(ports.count(), 2);
    EXPECT_EQ(ports.currentText(), "COM7");
    Kit::SetItems(&ports, {"COM1", "COM3"}, QStringLiteral("COM7"));
    EXPECT_EQ(ports.itemText(1), "COM3");
    EXPECT_EQ(ports.currentText(), "COM7");
    EXPECT_EQ(typed.count(), 0);

    QListWidget tables;
    Kit::SetItems(&tables, {"Clientes", "Pedidos"}, 1);
    QListWidgetItem* kept = tables.item(1);
    QSignalSpy moved(&tables, &QListWidget::currentRowChanged);
    Kit::SetItems(&tables, {"Clientes", "Pedidos"}, 1);
    EXPECT_EQ(tables.item(1), kept) << "the same items are not built again";
    EXPECT_EQ(tables.currentRow(), 1);
    Kit::SetItems(&tables, {"Clientes", "Pedidos", "Stock"}, 2);
    EXPECT_EQ(tables.count(), 3);
    EXPECT_EQ(tables.currentItem()->text(), "Stock");
    EXPECT_EQ(moved.count(), 0);
}

// A field row is one line: its caption by key beside the editor, the editor named, tipped and bound
// both ways by its kind (a text, a list's position).
TEST(ViewBindings, AFieldRowCaptionsNamesAndBindsItsEditor)
{
    ViewsApp();
    namespace Kit = UI::Views::Form;
    Form form;
    auto* box = new QLineEdit;
    std::unique_ptr<QWidget> name(Kit::Field(QStringLiteral("PrinterName"), box, TAREL_PROP(form, Name),
                                             {.Name = "NameBox", .Tip = "CmdDelete"}));
    auto* list = new QComboBox;
    list->addItems(form.Options());
    std::unique_ptr<QWidget> choice(Kit::Field({}, list, TAREL_PROP(form, Index)));

    EXPECT_EQ(box->objectName(), QStringLiteral("NameBox"));
    EXPECT_EQ(box->toolTip(), UI::Localization::Texts::Current()["CmdDelete"]);
    ASSERT_NE(name->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(name->findChild<QLabel*>()->text(), UI::Localization::Texts::Current()["PrinterName"]);
    EXPECT_EQ(choice->findChild<QLabel*>(), nullptr) << "no caption key, no caption";
    EXPECT_EQ(box->text(), QStringLiteral("Lote"));
    EXPECT_EQ(list->currentIndex(), 2);
    QTest::keyClicks(box, QStringLiteral("s"));
    EXPECT_EQ(form.Name(), QStringLiteral("Lotes"));
    form.SetIndex(0);
    EXPECT_EQ(list->currentIndex(), 0);
    list->setCurrentIndex(1);
    emit list->activated(1);
    EXPECT_EQ(form.Index(), 1);
}

TEST(ViewBindings, ALineEditKeepsTheCursorWhereTheUserTypes)
{
    ViewsApp();
    Form form;
    QLineEdit box;
    Bind::Text(&box, TAREL_PROP(form, Name));
    ASSERT_EQ(box.text(), "Lote");
    box.setCursorPosition(2);
    QTest::keyClicks(&box, "xy");
    EXPECT_EQ(form.Name(), "Loxyte");
    EXPECT_EQ(box.text(), "Loxyte");
    EXPECT_EQ(box.cursorPosition(), 4);

    form.SetName("Caja");
    EXPECT_EQ(box.text(), "Caja") << "a change of the model's own still shows";
}

}  // namespace

#include "test_view_bindings.moc"
