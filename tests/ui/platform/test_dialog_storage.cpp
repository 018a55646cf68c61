#include "app/services/FilePickers.h"
#include "ui/platform/DialogStorageProvider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace TarelBarcode::UI;
using Services::FilePickers;
using Services::StorageFile;

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

QFileDialog* OpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Runs the picker as a window would: the task waits while the dialog is open, and the dialog is
// answered from the event loop, not from a nested one.
std::optional<StorageFile> Pick(QCoro::Task<StorageFile> task, const std::function<void(QFileDialog&)>& answer)
{
    std::optional<StorageFile> result;
    task.then([&](StorageFile file) { result = file; });
    QFileDialog* dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = OpenDialog()) != nullptr; }, 3000));
    EXPECT_FALSE(result.has_value());
    if (dialog) answer(*dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 3000));
    return result;
}

TEST(DialogStorageProvider, OpenDialogIsWindowModalAndGivesThePickedFile)
{
    App();
    QTemporaryDir dir;
    const QString path = dir.filePath("caja.tlab");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QWidget window;
    window.show();
    Platform::DialogStorageProvider storage(&window);

    QStringList filters;
    const auto picked = Pick(FilePickers::OpenLabelAsync(storage), [&](QFileDialog& d) {
        EXPECT_EQ(d.windowModality(), Qt::WindowModal);
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
        filters = d.nameFilters();
        d.setDirectory(dir.path());
        d.selectFile(path);
        QMetaObject::invokeMethod(&d, "accept", Qt::QueuedConnection);
    });
    ASSERT_TRUE(picked && *picked);
    EXPECT_EQ((*picked)->LocalPath(), path);
    ASSERT_EQ(filters.size(), 3);
    EXPECT_EQ(filters[0], "TAREL Dorivur (*.tlab) (*.tlab)");
    EXPECT_TRUE(filters[1].endsWith("(*.zpl *.tspl *.epl *.prn *.txt *.lbl)"));
    EXPECT_EQ(filters[2], "All Files (*)");
}

TEST(DialogStorageProvider, SaveDialogSuggestsTheNameAndCancelGivesNone)
{
    App();
    QWidget window;
    window.show();
    Platform::DialogStorageProvider storage(&window);
    QString suffix;
    QStringList selected;
    const auto picked = Pick(FilePickers::SaveLabelAsync(storage, "etiqueta"), [&](QFileDialog& d) {
        suffix = d.defaultSuffix();
        selected = d.selectedFiles();
        d.reject();
    });
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, nullptr);
    EXPECT_EQ(suffix, "tlab");
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_TRUE(selected.first().endsWith("/etiqueta.tlab"));
}

}  // namespace
