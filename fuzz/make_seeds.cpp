// Writes the seeds that the program's own code makes: a shipping label as the program saves it
// (the ZPL shipping seed imported, with a counter, a date and a prompt), a settings file with
// three printers and a history of forty jobs. Built with the fuzzers; run from the source folder:
//     build-fuzz/fuzz/make_seeds fuzz/corpus

#include "core/model/TlabSerializer.h"
#include "import/ZplImporter.h"
#include "printing/PrintHistory.h"
#include "ui/services/AppSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace TarelBarcode;

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Label(const QDir& corpus)
{
    const QByteArray zpl = Read(corpus.filePath(QStringLiteral("fuzz_import/zpl-ship-4x6")));
    auto result = Core::ZplImporter::Import(zpl.mid(1), 203, QStringLiteral("Envio"));
    if (!result.Document) return false;
    Core::LabelDocument& label = *result.Document;
    auto counter = std::make_unique<Core::CounterVariable>();
    counter->Name = QStringLiteral("Bulto");
    counter->FixedLength = 6;
    counter->Reset = Core::CounterReset::OnLimit;
    counter->Minimum = 1;
    counter->Maximum = 999999;
    label.Variables.emplace_back(std::move(counter));
    auto date = std::make_unique<Core::CurrentDateVariable>();
    date->Name = QStringLiteral("Fecha");
    date->OffsetDays = 1;
    label.Variables.emplace_back(std::move(date));
    auto order = std::make_unique<Core::KeyboardInputVariable>();
    order->Name = QStringLiteral("Pedido");
    order->PromptText = QStringLiteral("Número de pedido");
    order->Input.MaxLength = 6;
    order->Input.FixedLength = true;
    order->Output.PadCharacter = QChar(u'0');
    label.Variables.emplace_back(std::move(order));
    int bound = 0;
    for (auto& object : label.Objects) {
        if (auto* text = Core::ObjectAs<Core::TextObject>(object.get()); text && bound < 2)
            text->Source =
                Core::ValueSource::Variable(bound++ == 0 ? QStringLiteral("Bulto") : QStringLiteral("Fecha"));
        if (auto* barcode = Core::ObjectAs<Core::BarcodeObject>(object.get()))
            barcode->Source = Core::ValueSource::Variable(QStringLiteral("Pedido"));
    }
    return Write(corpus.filePath(QStringLiteral("fuzz_label_file/shipping-label.tlab")),
                 Core::TlabSerializer::Serialize(label));
}

bool Settings(const QDir& corpus)
{
    UI::Services::AppSettings settings;
    settings.Language = UI::Localization::AppLanguage::English;
    Printing::PrinterProfile network;
    network.Name = QStringLiteral("Bodega");
    network.Host = QStringLiteral("192.168.10.20");
    network.Port = 9100;
    network.IsDefault = true;
    Printing::PrinterProfile serial;
    serial.Name = QStringLiteral("Mostrador");
    serial.LanguageId = QStringLiteral("tspl");
    serial.Connection = Printing::ConnectionKind::Serial;
    serial.SerialPort = QStringLiteral("/dev/ttyUSB0");
    Printing::PrinterProfile queue;
    queue.Name = QStringLiteral("Oficina");
    queue.LanguageId = QStringLiteral("epl");
    queue.Connection = Printing::ConnectionKind::SystemQueue;
    queue.QueueName = QStringLiteral("Etiquetas_Oficina");
    settings.Printers = {network, serial, queue};
    settings.LastPrinter = QStringLiteral("Mostrador");
    settings.RecentFiles = {QStringLiteral("/home/ana/Etiquetas/Envio.tlab"),
                            QStringLiteral("/home/ana/Etiquetas/Precios góndola.tlab")};
    settings.StoredFormats.insert(QStringLiteral("Bodega"), QStringLiteral("E:ENVIO.ZPL"));
    return Write(corpus.filePath(QStringLiteral("fuzz_settings/three-printers.json")),
                 UI::Services::AppSettingsStore::Serialize(settings));
}

bool History(const QDir& corpus)
{
    QTemporaryDir home;
    setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
    static constexpr Printing::PrintOutcome outcomes[] = {
        Printing::PrintOutcome::Completed, Printing::PrintOutcome::Sent, Printing::PrintOutcome::NoAnswer,
        Printing::PrintOutcome::Cancelled};
    for (int i = 0; i < 40; ++i) {
        Printing::PrintHistoryEntry entry;
        entry.When = QDateTime(QDate(2026, 11, 1 + i % 28), QTime(8 + i % 10, i % 60));
        entry.User = QStringLiteral("ana");
        entry.Label = i % 3 ? QStringLiteral("Envio") : QStringLiteral("Precios góndola");
        entry.Printer = i % 2 ? QStringLiteral("Bodega") : QStringLiteral("Mostrador");
        entry.Language = i % 2 ? QStringLiteral("zpl") : QStringLiteral("tspl");
        entry.Requested = 10 + i;
        entry.Outcome = outcomes[i % 4];
        if (entry.Outcome != Printing::PrintOutcome::Cancelled) entry.Printed = entry.Requested - i % 3;
        entry.Notes = i % 4 == 2 ? QStringLiteral("La impresora dejó de responder") : QString();
        entry.Data = i % 5 ? QStringLiteral("clientes.csv") : QString();
        entry.Seconds = 1.5 + i;
        Printing::PrintHistory::Add(entry);
    }
    return Write(corpus.filePath(QStringLiteral("fuzz_print_history/forty-jobs")),
                 Read(Printing::PrintHistory::Path()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds CORPUS-FOLDER\n");
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    const bool ok = Label(corpus) && Settings(corpus) && History(corpus);
    if (!ok) std::fprintf(stderr, "a seed could not be written\n");
    return ok ? 0 : 1;
}
