#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace TarelBarcode::Core {
class JobParts;
}

namespace TarelBarcode::Core {

// Rewrites the rows of a multi-column job so that every picture used more than once is
// downloaded once into printer memory, recalled where it was, and deleted at the end.
class ZplStoredGraphics {
public:
    // The whole job text; count is the number of pictures stored.
    static QString Hoist(const QStringList& formats, int32_t& count);

    // The printer path of the graphic field ("^GFA,...") stored in printer memory, downloaded
    // into the job's parts the first time; parts.CleanUp then deletes every stored picture.
    static QString Store(JobParts& parts, const QString& field);

    // One page of a job whose pages are compiled one at a time: each picture the page uses
    // twice, or one stored for an earlier page, is downloaded before the page (once a job) and
    // recalled in it. The choice rests on the page and the parts alone, so the job's bytes are
    // the same however its pages are split into compiles; the parts' clean-up deletes them.
    static QString StorePage(JobParts& parts, const QString& page);
};

}  // namespace TarelBarcode::Core
