#pragma once

// A file system of a few kilobytes in a temporary folder, to fill up: a memory file system
// mounted there while the object lives. Needs the right to mount; Ready() says whether it worked.

#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace TarelBarcode::Testing {

class TinyDisk {
public:
    explicit TinyDisk(int kilobytes = 64)
    {
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        if (::mount("tmpfs", dir_.path().toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str())
            == 0)
            mounted_ = true;
        else
            whyNot_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~TinyDisk()
    {
        if (mounted_) ::umount2(dir_.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool Ready() const { return mounted_; }
    QString WhyNot() const { return whyNot_; }
    QString FilePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString whyNot_;
};

}  // namespace TarelBarcode::Testing
