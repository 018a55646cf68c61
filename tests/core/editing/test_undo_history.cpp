#include "core/editing/UndoHistory.h"

#include "EditingFixtures.h"
#include "core/model/TlabSerializer.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

class UndoHistoryTest : public ::testing::Test {
protected:
    LabelDocument doc;
    UndoHistory history{200};

    void SetUp() override { history.Reset(doc); }

    QByteArray Bytes() { return TlabSerializer::Serialize(doc); }
    void SetWidth(int32_t width) { doc.Setup.Width = width; }
};

}  // namespace

TEST_F(UndoHistoryTest, UnchangedDocumentIsNoStep)
{
    EXPECT_FALSE(history.Commit(doc));
    SetWidth(1000);
    EXPECT_TRUE(history.Commit(doc, QString("grid")));
    EXPECT_FALSE(history.Commit(doc, QString("other")));
    EXPECT_EQ(history.UndoCount(), 1);
    EXPECT_EQ(history.RedoCount(), 0);
    // The key of the unchanged commit was not taken: "grid" still merges.
    SetWidth(2000);
    EXPECT_TRUE(history.Commit(doc, QString("grid")));
    EXPECT_EQ(history.UndoCount(), 1);
}

TEST_F(UndoHistoryTest, RepeatedKeyMergesIntoOneStep)
{
    SetWidth(1000);
    history.Commit(doc);
    const QByteArray beforeGrid = Bytes();
    for (int spacing : {1000, 1500, 2500}) {
        doc.Style.GridSpacing = spacing;
        EXPECT_TRUE(history.Commit(doc, QString("grid")));
    }
    EXPECT_EQ(history.UndoCount(), 2);
    EXPECT_TRUE(history.Undo(doc));
    EXPECT_EQ(Bytes(), beforeGrid);
}

TEST_F(UndoHistoryTest, UndoForgetsTheKey)
{
    SetWidth(1000);
    history.Commit(doc, QString("width"));
    SetWidth(2000);
    history.Commit(doc, QString("width"));
    ASSERT_EQ(history.UndoCount(), 1);
    history.Undo(doc);
    SetWidth(3000);
    EXPECT_TRUE(history.Commit(doc, QString("width")));
    EXPECT_EQ(history.UndoCount(), 1) << "a new step, not merged into the undone one";
    EXPECT_EQ(history.RedoCount(), 0);
    history.Undo(doc);
    EXPECT_EQ(doc.Setup.Width, 100000);
}

TEST_F(UndoHistoryTest, TypingInOneFieldAfterASaveIsAStepOfItsOwn)
{
    SetWidth(1000);
    history.Commit(doc, QString("width"));
    doc.Name = QString("etiqueta");
    history.MarkSaved(doc);
    const QByteArray saved = Bytes();

    SetWidth(2000);
    EXPECT_TRUE(history.Commit(doc, QString("width")));
    EXPECT_EQ(history.UndoCount(), 2) << "the edit after the save was merged into the one before it";
    ASSERT_TRUE(history.Undo(doc));
    EXPECT_EQ(Bytes(), saved);
    // Further back, the name the file was saved under stays.
    ASSERT_TRUE(history.Undo(doc));
    EXPECT_EQ(doc.Setup.Width, 100000);
    EXPECT_EQ(doc.Name, QString("etiqueta"));
}

TEST(UndoHistory, CapacityKeepsTheNewestSteps)
{
    LabelDocument doc;
    UndoHistory history(2);
    history.Reset(doc);
    std::vector<QByteArray> states;
    for (int32_t width : {1000, 2000, 3000, 4000}) {
        doc.Setup.Width = width;
        history.Commit(doc);
        states.push_back(TlabSerializer::Serialize(doc));
    }
    EXPECT_EQ(history.UndoCount(), 2);
    EXPECT_TRUE(history.Undo(doc));
    EXPECT_EQ(TlabSerializer::Serialize(doc), states[2]);
    EXPECT_TRUE(history.Undo(doc));
    EXPECT_EQ(TlabSerializer::Serialize(doc), states[1]);
    EXPECT_FALSE(history.Undo(doc));
    EXPECT_EQ(TlabSerializer::Serialize(doc), states[1]);
}

TEST_F(UndoHistoryTest, NothingToUndoOrRedo)
{
    doc.Objects.push_back(Rect("Caja", 0, 0, 10, 10));  // not committed
    const QByteArray live = Bytes();
    EXPECT_FALSE(history.Undo(doc));
    EXPECT_EQ(Bytes(), live) << "the document is left untouched";

    history.Commit(doc);
    EXPECT_FALSE(history.Redo(doc));
    history.Undo(doc);
    EXPECT_TRUE(doc.Objects.empty());
    EXPECT_TRUE(history.Redo(doc));
    EXPECT_EQ(Bytes(), live);
}

TEST(UndoHistory, UndoRestoresEachMemberAlone)
{
    struct Case {
        const char* name;
        void (*change)(LabelDocument&);
    };
    const Case cases[] = {
        {"rfid tag",
         [](LabelDocument& d) {
             d.Rfid = RfidTag{};
             d.Rfid.Enabled = !d.Rfid.Enabled;
         }},
        {"lookup table",
         [](LabelDocument& d) {
             d.LookupTables.push_back({"Paises", {{"SV", "El Salvador"}}});
         }},
        {"design style", [](LabelDocument& d) { d.Style.Background = "#EEEEEE"; }},
        {"resources", [](LabelDocument& d) { d.Resources.push_back(EmbeddedResource{}); }},
        {"name", [](LabelDocument& d) { d.Name = "Etiqueta"; }},
    };
    for (const auto& c : cases) {
        LabelDocument doc;
        UndoHistory history(10);
        history.Reset(doc);
        const QByteArray before = TlabSerializer::Serialize(doc);
        c.change(doc);
        ASSERT_TRUE(history.Commit(doc)) << c.name;
        ASSERT_TRUE(history.Undo(doc)) << c.name;
        EXPECT_EQ(TlabSerializer::Serialize(doc), before) << c.name;
    }
}

TEST(UndoHistory, UndoKeepsCreationAndModificationTimes)
{
    LabelDocument doc;
    UndoHistory history(10);
    history.Reset(doc);
    doc.Setup.Width = 1000;
    history.Commit(doc);
    const QDateTime created = QDateTime::fromString("2024-05-01T10:00:00", Qt::ISODate);
    doc.Created = created;
    history.Undo(doc);
    EXPECT_EQ(doc.Setup.Width, 100000);
    EXPECT_EQ(doc.Created, created);
}

TEST(UndoHistory, CommitBeforeResetOnlySetsTheBaseline)
{
    LabelDocument doc;
    UndoHistory history(10);
    doc.Setup.Width = 1000;
    EXPECT_TRUE(history.Commit(doc));
    EXPECT_EQ(history.UndoCount(), 0) << "there is no earlier state to go back to";
    EXPECT_FALSE(history.Undo(doc));

    const QByteArray first = TlabSerializer::Serialize(doc);
    doc.Setup.Width = 2000;
    EXPECT_TRUE(history.Commit(doc));
    ASSERT_TRUE(history.Undo(doc));
    EXPECT_EQ(TlabSerializer::Serialize(doc), first);
}

TEST(UndoHistory, LongSessionGivesBackEverySnapshot)
{
    constexpr int32_t capacity = 50;
    LabelDocument doc;
    UndoHistory history(capacity);
    history.Reset(doc);
    std::vector<QByteArray> states{TlabSerializer::Serialize(doc)};
    QRandomGenerator random(7);

    for (int step = 0; step < 400; ++step) {
        switch (random.bounded(4)) {
        case 0:
            doc.Objects.push_back(Rect(QString("Caja%1").arg(step), random.bounded(100000), 0, 1000, 1000));
            break;
        case 1:
            if (!doc.Objects.empty())
                doc.Objects.erase(doc.Objects.begin() + random.bounded(int(doc.Objects.size())));
            else
                doc.Name = QString("Vacia%1").arg(step);
            break;
        case 2:
            doc.Setup.Width = 1000 + step;
            break;
        case 3:
            doc.Variables.push_back(ClonePtr<Variable>(std::make_unique<CurrentDateVariable>()));
            break;
        }
        ASSERT_TRUE(history.Commit(doc));
        states.push_back(TlabSerializer::Serialize(doc));
        ASSERT_LE(history.UndoCount(), capacity);
    }
    ASSERT_EQ(history.UndoCount(), capacity);

    for (int back = 1; back <= capacity; ++back) {
        ASSERT_TRUE(history.Undo(doc));
        ASSERT_EQ(TlabSerializer::Serialize(doc), states[states.size() - 1 - back]) << back << " steps back";
    }
    EXPECT_FALSE(history.Undo(doc));
    EXPECT_EQ(history.RedoCount(), capacity);
    for (int forward = capacity - 1; forward >= 0; --forward) {
        ASSERT_TRUE(history.Redo(doc));
        ASSERT_EQ(TlabSerializer::Serialize(doc), states[states.size() - 1 - forward]);
    }
    EXPECT_FALSE(history.Redo(doc));
    EXPECT_EQ(history.UndoCount(), capacity);
}

// Editing a text beside a large picture: the steps share the picture's bytes instead of copying
// them, and still give back every state exactly.
TEST(UndoHistory, StepsShareUnchangedPictureBytes)
{
    LabelDocument doc;
    EmbeddedResource picture;
    picture.Data = QByteArray(2 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < picture.Data.size(); ++i) picture.Data[i] = static_cast<char>((i * 131) ^ (i >> 9));
    doc.Resources.push_back(picture);
    auto text = std::make_unique<TextObject>();
    text->Name = "Precio";
    doc.Objects.push_back(std::move(text));
    const char* bytes = doc.Resources[0].Data.constData();
    auto price = [&doc] { return ObjectAs<TextObject>(doc.Objects[0].get())->Source.FixedValue.value_or(""); };
    auto setPrice = [&doc](int n) {
        ObjectAs<TextObject>(doc.Objects[0].get())->Source = ValueSource::Fixed(QString("$ %1").arg(n));
    };

    UndoHistory history(200);
    history.Reset(doc);
    for (int edit = 0; edit < 200; ++edit) {
        setPrice(edit);
        ASSERT_TRUE(history.Commit(doc));
    }
    // An equal copy read anew is no change, and the history keeps the bytes it already holds.
    doc.Resources[0].Data = QByteArray(bytes, picture.Data.size());
    EXPECT_FALSE(history.Commit(doc));
    setPrice(200);
    ASSERT_TRUE(history.Commit(doc));
    const QByteArray newest = TlabSerializer::Serialize(doc);
    ASSERT_TRUE(history.Undo(doc));
    EXPECT_EQ(doc.Resources[0].Data.constData(), bytes);

    for (int back = 1; back < 200; ++back) {
        ASSERT_TRUE(history.Undo(doc));
        ASSERT_EQ(doc.Resources[0].Data.constData(), bytes) << back << " steps back";
        ASSERT_EQ(price(), QString("$ %1").arg(199 - back)) << back << " steps back";
    }
    EXPECT_FALSE(history.Undo(doc)) << "the oldest state fell off the 200 steps";
    for (int forward = 1; forward <= 200; ++forward) {
        ASSERT_TRUE(history.Redo(doc));
        ASSERT_EQ(doc.Resources[0].Data.constData(), bytes);
        ASSERT_EQ(price(), QString("$ %1").arg(forward));
    }
    EXPECT_EQ(TlabSerializer::Serialize(doc), newest);
    EXPECT_FALSE(history.Redo(doc));

    // Changed bytes are a step of their own, and undoing it brings the old bytes back.
    doc.Resources[0].Data[0] = 'X';
    ASSERT_TRUE(history.Commit(doc));
    ASSERT_TRUE(history.Undo(doc));
    EXPECT_EQ(doc.Resources[0].Data.constData(), bytes);
    EXPECT_EQ(doc.Resources[0].Data, picture.Data);
}
