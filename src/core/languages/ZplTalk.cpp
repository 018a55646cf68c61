#include "core/languages/PrinterTalk.h"
#include "core/languages/ZplCompiler.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace TarelBarcode::Core {

namespace {

constexpr QChar Stx(u'\x02');
constexpr QChar Etx(u'\x03');

bool Flag(const QStringList& fields, int index)
{
    return fields[index].trimmed() == u"1";
}

// A count the printer sends unsigned; unreadable counts as 0, negative is none (a damaged answer).
std::optional<int32_t> Count(const QStringList& fields, int index)
{
    bool ok = false;
    const int32_t value = fields[index].trimmed().toInt(&ok, 10);
    if (!ok) return 0;
    if (value < 0) return std::nullopt;
    return value;
}

// The host status "~HS" and its three framed lines, the "~" host commands and formats ended by "^XZ".
class ZplTalk final : public PrinterTalk {
public:
    QByteArray StatusRequest() const override { return QByteArrayLiteral("~HS\r\n"); }

    // All three lines are in once more than two ETX characters arrived.
    bool IsCompleteStatus(const QString& answer) const override { return answer.count(Etx) > 2; }

    std::optional<PrinterStatus> ParseStatus(const QString& answer) const override
    {
        if (answer.isNull()) throw std::invalid_argument("answer");
        QStringList lines;
        for (const QString& piece : answer.split(Stx, Qt::SkipEmptyParts)) {
            const qsizetype end = piece.indexOf(Etx);
            const QString line = (end < 0 ? piece : piece.left(end)).trimmed();
            if (!line.isEmpty()) lines.append(line);
        }
        if (lines.size() < 2) return std::nullopt;
        const QStringList first = lines[0].split(u',');
        const QStringList second = lines[1].split(u',');
        if (first.size() < 12 || second.size() < 9) return std::nullopt;

        PrinterStatus status;
        const auto add = [&](PrinterProblem problem, bool on) {
            if (on) status.Problems.append(problem);
        };
        add(PrinterProblem::PaperOut, Flag(first, 1));
        add(PrinterProblem::Paused, Flag(first, 2));
        add(PrinterProblem::HeadOpen, Flag(second, 2));
        add(PrinterProblem::RibbonOut, Flag(second, 3) && Flag(second, 4));
        add(PrinterProblem::BufferFull, Flag(first, 5));
        add(PrinterProblem::OverTemperature, Flag(first, 11));
        add(PrinterProblem::UnderTemperature, Flag(first, 10));
        add(PrinterProblem::CorruptRam, Flag(first, 9));
        const auto formats = Count(first, 4);
        const auto remaining = Count(second, 8);
        if (!formats || !remaining) return std::nullopt;
        status.FormatsInBuffer = *formats;
        status.LabelsRemaining = *remaining;
        return status;
    }

    QByteArray Command(HostCommand command) const override
    {
        switch (command) {
        case HostCommand::Pause:
            return QByteArrayLiteral("~PP\r\n");
        case HostCommand::Resume:
            return QByteArrayLiteral("~PS\r\n");
        case HostCommand::Cancel:
            return QByteArrayLiteral("~JA\r\n");
        }
        return {};
    }

    // Every part of a large job is counted: the rare Z of each ^XZ is looked for a block at a
    // time, not every byte of the job checked.
    int32_t CountFormats(QByteArrayView job) const override
    {
        int32_t count = 0;
        const char* const begin = job.data();
        const char* const end = begin + job.size();
        for (const char letter : {'Z', 'z'}) {
            for (const char* at = begin + std::min<qsizetype>(2, job.size()); at < end; ++at) {
                at = static_cast<const char*>(std::memchr(at, letter, static_cast<size_t>(end - at)));
                if (!at) break;
                if ((at[-1] == 'X' || at[-1] == 'x') && at[-2] == '^') ++count;
            }
        }
        return std::max(count, 1);
    }

    // A compile in storage mode shows its format and recall together as its text.
    std::optional<StorageCode> Storage(const CompileResult& result, StorageForm form) const override
    {
        if (!result.StoredFormat) return std::nullopt;
        QString text;
        std::vector<LabelEnd> ends;
        switch (form) {
        case StorageForm::Store:
            text = *result.StoredFormat;
            break;
        case StorageForm::StoreAndPrint:
            text = result.Text;
            ends = result.LabelEnds;  // the text is the data
            break;
        case StorageForm::Recall:
            text = result.Recall.value_or(QString());
            break;
        }
        QByteArray bytes = text.toUtf8();
        if (form == StorageForm::Recall) ends = RecallEnds(result, bytes.size());
        return StorageCode{std::move(bytes), std::move(text), std::move(ends)};
    }

    // The data is the recall with the format in front of each set's, or the recall alone: the
    // ends go back by the formats before them.
    static std::vector<LabelEnd> RecallEnds(const CompileResult& result, qsizetype recallBytes)
    {
        const qsizetype data = result.Data.size();
        const qsizetype format = result.StoredFormat->toUtf8().size();
        if (data == recallBytes || result.LabelEnds.empty()) return result.LabelEnds;
        std::vector<LabelEnd> ends;
        if (format == 0 || data < recallBytes || (data - recallBytes) % format != 0) {
            // Not of that form: its labels as one piece.
            int64_t labels = 0;
            for (const LabelEnd& end : result.LabelEnds) labels += end.Labels;
            if (recallBytes > 0) AddLabelEnd(ends, recallBytes, labels);
            return ends;
        }
        const qsizetype sets = (data - recallBytes) / format;
        const qsizetype set = data / sets;
        for (const LabelEnd& end : result.LabelEnds)
            AddLabelEnd(ends, end.End - ((end.End - 1) / set + 1) * format, end.Labels);
        return ends;
    }

    QString StoredPath(const FormatStorage& storage, const std::optional<QString>& documentName) const override
    {
        return ZplCompiler::StoredPath(storage, documentName);
    }
};

std::optional<int32_t> PositiveNumber(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    bool ok = false;
    const int32_t value = text->trimmed().toInt(&ok, 10);
    if (!ok || value <= 0) return std::nullopt;
    return value;
}

// Printer variables asked with "! U1 getvar", each answered with its value between the first two
// double quotes the printer sends back: the RFID reader, the resolution and the print width.
class ZplVariables final : public IdentityQuery {
public:
    QStringList Variables() const override
    {
        return {QStringLiteral("rfid.reader_1.firmware_version"), QStringLiteral("head.resolution.in_dpi"),
                QStringLiteral("ezpl.print_width")};
    }

    QByteArray Request(const QString& name) const override
    {
        return QByteArrayLiteral("! U1 getvar \"") + name.toLatin1() + QByteArrayLiteral("\"\r\n");
    }

    std::optional<VariableAnswer> Answer(QByteArrayView read) const override
    {
        const qsizetype open = read.indexOf('"');
        if (open < 0) return std::nullopt;
        const qsizetype close = read.indexOf('"', open + 1);
        if (close < 0) return std::nullopt;
        return VariableAnswer{read.sliced(open + 1, close - open - 1).toByteArray(), close + 1};
    }

    PrinterInfo Interpret(const QMap<QString, std::optional<QString>>& answers) const override
    {
        const QStringList names = Variables();
        PrinterInfo info;
        const std::optional<QString> firmware = answers.value(names[0]);
        if (firmware) {
            const QString version = firmware->trimmed();
            info.HasRfid = !version.isEmpty() && version != u"?" && !version.contains(u"not", Qt::CaseInsensitive);
            if (info.HasRfid) info.RfidReaderVersion = version;
        }
        info.Dpi = PositiveNumber(answers.value(names[1]));
        if (info.Dpi) {
            if (const auto dots = PositiveNumber(answers.value(names[2]))) {
                // Nearest micrometre, halves to the even neighbour (the default rounding mode).
                const double micrometres = std::nearbyint(static_cast<double>(*dots) * 25400.0 / *info.Dpi);
                info.PrintWidth = micrometres > std::numeric_limits<int32_t>::max()
                    ? std::numeric_limits<int32_t>::max()
                    : static_cast<int32_t>(micrometres);
            }
        }
        return info;
    }
};

}  // namespace

LanguageTalk ZplCompiler::Talk() const
{
    static const ZplTalk talk;
    static const ZplVariables identity;
    return {.Host = &talk, .Identity = &identity, .Calibration = QByteArrayLiteral("~JC\r\n")};
}

}  // namespace TarelBarcode::Core
