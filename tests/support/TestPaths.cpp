#include "support/TestPaths.h"

namespace TarelBarcode::Testing {

QString TestDataFolder()
{
    return QStringLiteral(TAREL_TEST_DATA);
}

QString ArtefactsFolder()
{
    return QStringLiteral(TAREL_ARTEFACTS);
}

}  // namespace TarelBarcode::Testing
