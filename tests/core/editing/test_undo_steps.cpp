#include "core/editing/UndoHistory.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TarelBarcode::Core;

TEST(UndoHistory, AnEditAfterAnUndoOrRedoIsAStepOfItsOwn)
{
    // The key of the edit before the step must not merge the next edit into the state the step
    // reached: undoing that edit then goes back to where it began.
    struct Case {
        const char* name;
        std::function<void(UndoHistory&, LabelDocument&)> step;
        int32_t undoCount;  // after the edit made again
    };
    const Case cases[] = {
        {"after an undo", [](UndoHistory& h, LabelDocument& d) { h.Undo(d); }, 2},
        {"after an undo and a redo",
         [](UndoHistory& h, LabelDocument& d) {
             h.Undo(d);
             h.Redo(d);
         },
         3},
    };
    for (const Case& c : cases) {
        LabelDocument doc;
        UndoHistory history(200);
        history.Reset(doc);
        doc.Name = QStringLiteral("caja");
        ASSERT_TRUE(history.Commit(doc));
        doc.Setup.Width = 1000;
        ASSERT_TRUE(history.Commit(doc, QString("width")));
        doc.Setup.Width = 2000;
        ASSERT_TRUE(history.Commit(doc, QString("width")));
        c.step(history, doc);
        const int32_t before = doc.Setup.Width;
        doc.Setup.Width = 3000;
        EXPECT_TRUE(history.Commit(doc, QString("width"))) << c.name;
        EXPECT_EQ(history.UndoCount(), c.undoCount) << c.name;
        ASSERT_TRUE(history.Undo(doc)) << c.name;
        EXPECT_EQ(doc.Setup.Width, before) << c.name;
        EXPECT_EQ(doc.Name, QStringLiteral("caja")) << c.name;
    }
}
