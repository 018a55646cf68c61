#pragma once

#include "core/languages/CompileResult.h"
#include "core/languages/PassWorkers.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintWarning.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

class RecordTemplate;

// Room for at least that many bytes or characters in a job's buffer, on huge pages where the
// kernel gives them: every small page of a fresh mapping costs a fault on first write, which on
// some machines costs more than writing the page.
void ReserveLarge(QByteArray& buffer, qsizetype bytes);
void ReserveLarge(QString& text, qsizetype characters);
void ReserveLarge(std::vector<LabelEnd>& ends, size_t count);

// What stays the same over every label pass of one job: the first pass builds it, the later ones
// copy it instead of compiling it again. A record job writes only each record's fields this way.
class JobParts {
public:
    // What one object wrote, when its output depends on the label alone (no variable behind it).
    struct Chunk {
        QByteArray Bytes;
        QString Text;
        std::vector<PrintWarning> Warnings;  // in the order the object raised them
    };

    // A language's own parts; each language keeps the kind it makes.
    class LanguageParts {
    public:
        virtual ~LanguageParts() = default;
    };

    // A picture downloaded once into printer memory and recalled by name.
    struct StoredPicture {
        QString Name;  // its printer path
        QString Field;  // the graphic as the label would carry it inline
        QString Download;  // the command that stores it
    };

    explicit JobParts(const LabelDocument& document) : document_(&document) {}

    bool Serves(const LabelDocument& document) const { return &document == document_; }

    // Parts are only good for the document they were made from, at one resolution.
    template <class Parts>
    Parts* For(const LabelDocument& document, int32_t dpi)
    {
        if (&document != document_) return nullptr;
        if (!language_ || dpi_ != dpi) {
            language_ = std::make_unique<Parts>();
            dpi_ = dpi;
            Template.reset();  // cut from the parts made before
            Others.clear();
            OtherTries = 0;
        }
        return dynamic_cast<Parts*>(language_.get());
    }

    // Whether whole pictures that every label repeats go to the printer once (the language stores graphics).
    bool StoreGraphics = false;
    std::vector<StoredPicture> Pictures;  // in order of first use
    QHash<QString, size_t> PictureIndex;  // of Pictures, by Field
    // The command that deletes the stored pictures at the end of the job; empty without any.
    QString CleanUp;
    // The joined text and recalls of the job are of no use to the caller (a stream sends only bytes).
    bool BytesOnly = false;

    // The threads that compile record passes side by side, started on first use.
    PassWorkers& Workers()
    {
        if (!workers_) workers_ = std::make_unique<PassWorkers>();
        return *workers_;
    }
    // Buffers a compile of many records writes into and the next one of the job writes into
    // again: the bytes of each run of passes, and a joined slice the caller is done with. Fresh
    // buffers of that size cost a page fault per page on every slice.
    std::vector<QByteArray> RunBuffers;
    QByteArray SpentBuffer;
    // The label with slots for a record's values, once a pass made one.
    std::shared_ptr<const RecordTemplate> Template;
    // Labels cut from records the first refused, tried after it: a longer code moves what is
    // placed by its width, and every record of that length would otherwise be compiled. A few,
    // from a few tries, so that a job of values all unlike each other costs no more.
    std::vector<std::shared_ptr<const RecordTemplate>> Others;
    int32_t OtherTries = 0;

private:
    const LabelDocument* document_;
    std::unique_ptr<LanguageParts> language_;
    int32_t dpi_ = 0;
    std::unique_ptr<PassWorkers> workers_;
};

}  // namespace TarelBarcode::Core
