#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/SymbologyInfo.h"

#include <benchmark/benchmark.h>

#include <zint.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace TarelBarcode::Core;

namespace {

struct ZintCase {
    int Symbology;
    int InputMode;
};

// The same symbology in libzint, with the data form it reads; none where it has no such symbology.
std::optional<ZintCase> ZintFor(Symbology s)
{
    switch (s) {
    case Symbology::Codabar:
        return ZintCase{BARCODE_CODABAR, DATA_MODE};
    case Symbology::Code11:
        return ZintCase{BARCODE_CODE11, DATA_MODE};
    case Symbology::Code39:
        return ZintCase{BARCODE_CODE39, DATA_MODE};
    case Symbology::Code39FullAscii:
        return ZintCase{BARCODE_EXCODE39, DATA_MODE};
    case Symbology::Code32:
        return ZintCase{BARCODE_CODE32, DATA_MODE};
    case Symbology::Code93:
        return ZintCase{BARCODE_CODE93, DATA_MODE};
    case Symbology::Code128:
        return ZintCase{BARCODE_CODE128, DATA_MODE};
    case Symbology::Gs1_128:
    case Symbology::Sscc:
        return ZintCase{BARCODE_GS1_128, GS1_MODE};
    case Symbology::Ean14:
        return ZintCase{BARCODE_EAN14, DATA_MODE};
    case Symbology::Ean8:
    case Symbology::Ean13:
        return ZintCase{BARCODE_EANX, DATA_MODE};
    case Symbology::UpcA:
        return ZintCase{BARCODE_UPCA, DATA_MODE};
    case Symbology::UpcE:
        return ZintCase{BARCODE_UPCE, DATA_MODE};
    case Symbology::Itf14:
        return ZintCase{BARCODE_ITF14, DATA_MODE};
    case Symbology::Itf16:
    case Symbology::Interleaved2Of5:
        return ZintCase{BARCODE_C25INTER, DATA_MODE};
    case Symbology::Industrial2Of5:
        return ZintCase{BARCODE_C25IND, DATA_MODE};
    case Symbology::Msi:
        return ZintCase{BARCODE_MSI_PLESSEY, DATA_MODE};
    case Symbology::Plessey:
        return ZintCase{BARCODE_PLESSEY, DATA_MODE};
    case Symbology::Postnet:
        return ZintCase{BARCODE_POSTNET, DATA_MODE};
    case Symbology::UspsIntelligentMail:
        return ZintCase{BARCODE_USPS_IMAIL, DATA_MODE};
    case Symbology::Gs1DataBarOmnidirectional:
    case Symbology::Gs1DataBarTruncated:
        return ZintCase{BARCODE_DBAR_OMN, DATA_MODE};
    case Symbology::Gs1DataBarStacked:
        return ZintCase{BARCODE_DBAR_STK, DATA_MODE};
    case Symbology::Gs1DataBarStackedOmnidirectional:
        return ZintCase{BARCODE_DBAR_OMNSTK, DATA_MODE};
    case Symbology::Gs1DataBarLimited:
        return ZintCase{BARCODE_DBAR_LTD, DATA_MODE};
    case Symbology::Gs1DataBarExpanded:
        return ZintCase{BARCODE_DBAR_EXP, GS1_MODE};
    case Symbology::Gs1DataBarExpandedStacked:
        return ZintCase{BARCODE_DBAR_EXPSTK, GS1_MODE};
    case Symbology::QrCode:
        return ZintCase{BARCODE_QRCODE, DATA_MODE};
    case Symbology::MicroQr:
        return ZintCase{BARCODE_MICROQR, DATA_MODE};
    case Symbology::Gs1QrCode:
        return ZintCase{BARCODE_QRCODE, GS1_MODE};
    case Symbology::DataMatrix:
        return ZintCase{BARCODE_DATAMATRIX, DATA_MODE};
    case Symbology::Gs1DataMatrix:
        return ZintCase{BARCODE_DATAMATRIX, GS1_MODE};
    case Symbology::Pdf417:
        return ZintCase{BARCODE_PDF417, DATA_MODE};
    case Symbology::MicroPdf417:
        return ZintCase{BARCODE_MICROPDF417, DATA_MODE};
    case Symbology::Aztec:
        return ZintCase{BARCODE_AZTEC, DATA_MODE};
    case Symbology::MaxiCode:
        return ZintCase{BARCODE_MAXICODE, DATA_MODE};
    case Symbology::Anker:
        return std::nullopt;
    }
    return std::nullopt;
}

// The same data in the form libzint reads for that symbology (it adds its own check digits).
QByteArray ZintData(Symbology symbology, const PreparedBarcode& prepared, int inputMode)
{
    switch (symbology) {
    case Symbology::Code32:
        return prepared.Text.mid(1, 8).toLatin1();
    case Symbology::Itf14:
    case Symbology::Ean14:
        return prepared.Data.left(13).toLatin1();
    case Symbology::Sscc:
        return ("[00]" + prepared.Data).toLatin1();
    default:
        break;
    }
    if (inputMode != GS1_MODE) return prepared.Data.toLatin1();
    QString text;
    for (const auto& element : prepared.Gs1) text += u'[' + element.Ai + u']' + element.Value;
    return text.toLatin1();
}

// Our encoder (which also prepares the data) against libzint on the same data, in one run.
void Encode(benchmark::State& state, Symbology symbology)
{
    const auto& info = SymbologyInfo::Get(symbology);
    BarcodeObject barcode;
    barcode.Symbology = symbology;
    const auto zint = ZintFor(symbology);
    const PreparedBarcode prepared = BarcodeData::Prepare(symbology, info.Sample, barcode.CheckDigit);
    const QByteArray zintData = zint ? ZintData(symbology, prepared, zint->InputMode) : QByteArray();

    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0;
    double zintSeconds = 0;
    bool zintFailed = false;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto symbol = BarcodeEncoder::Encode(barcode, info.Sample);
        benchmark::DoNotOptimize(symbol);
        const auto t1 = Clock::now();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (zint) {
            const auto z0 = Clock::now();
            zint_symbol* z = ZBarcode_Create();
            z->symbology = zint->Symbology;
            z->input_mode = zint->InputMode;
            if (ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(zintData.constData()),
                                static_cast<int>(zintData.size()))
                >= ZINT_ERROR)
                zintFailed = true;
            ZBarcode_Delete(z);
            zintSeconds += std::chrono::duration<double>(Clock::now() - z0).count();
        }
    }
    if (zint && !zintFailed && zintSeconds > 0) {
        state.counters["ratio"] = oursSeconds / zintSeconds;
        state.counters["target_ratio_max"] = 1.5;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    for (const auto& info : SymbologyInfo::All()) {
        BarcodeObject probe;
        probe.Symbology = info.Symbology;
        if (BarcodeEncoder::Encode(probe, info.Sample).IsApproximate) continue;  // no writer: a look-alike
        benchmark::RegisterBenchmark(("encode/" + EnumName(info.Symbology).toStdString()).c_str(), Encode,
                                     info.Symbology)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
