#pragma once

#include "core/editing/LabelEditing.h"
#include "core/editing/ObjectFactory.h"
#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"
#include "core/model/PrintJob.h"
#include "printing/PrintHistory.h"
#include "printing/PrinterProfile.h"
#include "support/AwaitTask.h"
#include "support/LoopbackPrinter.h"
#include "support/QtTestApp.h"
#include "ui/localization/Texts.h"
#include "ui/services/StorageFile.h"
#include "ui/services/StoredFormats.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace TarelBarcode::Testing {

// The print history of a test program goes to a folder of its own.
inline QString PrintHistoryHome()
{
    static QTemporaryDir dir;
    static const bool set = qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    (void)set;
    return dir.path();
}
// Set before any test runs: the history file's place is fixed on first use.
inline const QString printHistoryHomeAtStart = PrintHistoryHome();

// A label of its own for the print page or one of its parts, printers on loopback ports and
// the history in a folder of the test program's.
class PrintLabelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PrintHistoryHome();
        EnsureCoreApplication();
    }

    void SetUp() override
    {
        UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(Printing::PrintHistory::Path().startsWith(PrintHistoryHome()));
        Printing::PrintHistory::Clear();
        document.Name = QStringLiteral("caja");
        AddText(5000, 5000, QStringLiteral("texto"), QStringLiteral("HOLA"));
    }

    Core::TextObject* AddText(int32_t x, int32_t y, const QString& name, const QString& text)
    {
        auto object = Core::ObjectFactory::Create(Core::NewObjectKind::Text, x, y, name, text);
        auto* raw = static_cast<Core::TextObject*>(object.get());
        raw->Source = Core::ValueSource::Fixed(text);
        raw->Width = 20000;
        raw->Height = 4000;
        document.Objects.emplace_back(std::move(object));
        return raw;
    }

    static Printing::PrinterProfile Printer(const QString& name, int port, const QString& language = "tspl")
    {
        return LoopbackProfile(name, port, language, 5);
    }

    template <class T>
    static T Wait(QCoro::Task<T> task)
    {
        return TarelBarcode::Testing::Await(std::move(task));
    }
    static void Wait(QCoro::Task<> task) { TarelBarcode::Testing::Await(std::move(task)); }

    // Runs the event loop until the condition holds or the time is up.
    template <class F>
    static bool SpinUntil(F condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > limit.count()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    static QString T(const char* key) { return UI::Localization::Texts::Current()[QString::fromLatin1(key)]; }
    template <class... Args>
    static QString F(const char* key, const Args&... args)
    {
        return UI::Localization::Texts::Current().Format(QString::fromLatin1(key), args...);
    }

    // A host status answer: paper out when asked, all clear otherwise.
    static QByteArray HostStatus(bool paperOut)
    {
        return QByteArray("\x02") + (paperOut ? "030,1,0,1245,000,0,0,0,000,0,0,0" : "030,0,0,1245,000,0,0,0,000,0,0,0")
            + "\x03\r\n\x02"
              "000,0,0,0,0,2,4,0,00000000,1,000\x03\r\n\x02"
              "1234,0\x03\r\n";
    }

    static std::vector<Printing::PrintHistoryEntry> History() { return Printing::PrintHistory::Load(); }

    QTemporaryDir dir;
    UI::Services::AppSettings settings;
    UI::Services::StoredFormats stored{settings, dir.filePath(QStringLiteral("settings.json"))};
    Core::LabelDocument document;
    UI::Services::StorageFile saveTo;  // what the save dialog answers; none: cancelled
    QString suggested;
    std::vector<Core::PrintJob> printed;
};

}  // namespace TarelBarcode::Testing
