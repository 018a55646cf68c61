#pragma once

#include "ui/services/UserManual.h"

namespace TarelBarcode::UI::Platform {

// Opens documents and addresses with the desktop's default applications.
class DesktopShell final : public Services::ISystemShell {
public:
    bool OpenLocalFile(const QString& path) override;
    bool OpenUrl(const QUrl& url) override;
};

}  // namespace TarelBarcode::UI::Platform
