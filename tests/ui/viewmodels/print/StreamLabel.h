#pragma once

#include "core/barcodes/MonoBitmap.h"
#include "core/editing/ObjectFactory.h"
#include "core/languages/GraphicRenderer.h"
#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace TarelBarcode::Testing {

// Draws every value as a small block and notes the thread each value was drawn on. It can hold
// the drawing of one value until released, so a test sees the job while that part is being made.
class WatchingRenderer : public Core::IGraphicRenderer {
public:
    std::optional<Core::RenderedGraphic> Render(const Core::LabelObject&, const Core::LabelDocument&,
                                                const std::optional<QString>& value, int32_t,
                                                Core::GraphicProblem&) const override
    {
        std::unique_lock lock(mutex_);
        threads_[value.value_or(QString())] = QThread::currentThread();
        if (held_ && value == held_) {
            held_.reset();
            released_.wait_for(lock, std::chrono::seconds(20), [this] { return release_; });
        }
        auto block = std::make_shared<Core::MonoBitmap>(side_, side_);
        // A large block is each value's own, so that no picture is stored once for many labels.
        if (side_ > 8) {
            const size_t seed = qHash(value.value_or(QString()));
            for (int32_t y = 0; y < side_; ++y) block->Set(static_cast<int32_t>((seed + y) % side_), y, true);
        }
        return Core::RenderedGraphic{block, 0, 0};
    }
    QStringList Lines(const Core::TextObject&, const QString& value, int32_t) const override
    {
        return Core::TextWrap::Lines(value, 0, 0, {});
    }
    // The side of the blocks drawn, in dots.
    void SetSide(int32_t side)
    {
        std::lock_guard lock(mutex_);
        side_ = side;
    }
    std::map<QString, QThread*> Threads() const
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    void Forget()
    {
        std::lock_guard lock(mutex_);
        threads_.clear();
    }
    void HoldAt(const QString& value)
    {
        std::lock_guard lock(mutex_);
        held_ = value;
        release_ = false;
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    mutable std::map<QString, QThread*> threads_;
    mutable std::optional<QString> held_;
    bool release_ = true;
    int32_t side_ = 8;
};

// A label of records read from a CSV file: a drawn text of the record's name and a Code 128 of
// its code, so that a job of thousands goes out in several parts of the stream.
struct StreamLabel {
    static constexpr int Rows = 3000;

    // Binds the document's first text and a new barcode to the file's "Nombre" and "Codigo".
    static void Bind(Core::LabelDocument& document, const QString& csv)
    {
        Core::DataSourceBinding binding;
        binding.Provider = Core::DataProviderKind::Csv;
        binding.Connection = Core::DataConnection();
        binding.Connection->FilePath = csv;
        binding.Connection->Delimiter = ";";
        document.DataSource = binding;
        for (const char* name : {"Nombre", "Codigo"}) {
            auto field = std::make_unique<Core::DatabaseFieldVariable>();
            field->Name = name;
            field->FieldName = name;
            document.Variables.emplace_back(std::move(field));
        }
        auto* text = static_cast<Core::TextObject*>(document.Objects.front().get());
        text->Source = Core::ValueSource::Variable("Nombre");
        text->Font.IsPrinterFont = false;
        auto barcode = Core::ObjectFactory::Create(Core::NewObjectKind::Barcode, 5000, 15000, "codigo");
        static_cast<Core::BarcodeObject*>(barcode.get())->Source = Core::ValueSource::Variable("Codigo");
        document.Objects.emplace_back(std::move(barcode));
    }

    // Rows R0..R<rows-1> with code C<n>; the row given has no code, which a Code 128 can't print.
    static void WriteRows(const QString& csv, int emptyCodeAt = -1, int rows = Rows)
    {
        QByteArray text = "Nombre;Codigo\n";
        for (int i = 0; i < rows; ++i)
            text += "R" + QByteArray::number(i) + ";" + (i == emptyCodeAt ? QByteArray() : "C" + QByteArray::number(i))
                + "\n";
        Write(csv, text);
    }

    static void Write(const QString& csv, const QByteArray& text)
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    static int Labels(const QByteArray& job) { return static_cast<int>(job.count("PRINT ")); }
};

}  // namespace TarelBarcode::Testing
