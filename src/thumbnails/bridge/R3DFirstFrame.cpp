#include "thumbnails/bridge/FirstFrame.h"
#include "thumbnails/bridge/R3DRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace R3DRules {

DecodeMode decodeMode(int fullWidth, int maxSize)
{
    for (const DecodeMode& mode : std::array{sixteenth, eighth, quarter, half}) {
        if (fullWidth / mode.divisor >= maxSize)
            return mode;
    }
    return half;
}

bool acceptsPixelAspect(float ratio)
{
    return ratio > 0.2f && ratio < 5.0f;
}

std::string privateLibraryFolder()
{
    const QString folder =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/cairnkeeper"));
    return QFile::encodeName(folder).toStdString() + '/';
}

} // namespace R3DRules

namespace {

std::once_flag g_initOnce;
std::atomic<int> g_initStatus = -1;

} // namespace

extern "C" int r3d_init(const char* libraryFolder)
{
    std::call_once(g_initOnce, [libraryFolder] {
        // Only a folder named from the root: a bare or relative name would have the loader search
        // its own paths or the current folder for code to run.
        if (!libraryFolder || libraryFolder[0] != '/')
            return;
        const std::string path = std::string(libraryFolder) + R3DRules::decoderLibraryName;
        // The SDK keeps its decoder for the whole process; so does the handle here.
        if (::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            g_initStatus = 0;
    });
    return g_initStatus;
}

extern "C" int r3d_first_frame(const char* path, int maxSize, uint8_t** buffer, int* width, int* height,
                               float* pixelAspect)
{
    if (buffer)
        *buffer = nullptr;
    if (pixelAspect)
        *pixelAspect = 1.0f;
    if (maxSize < 1 || !path || !buffer || !width || !height || !pixelAspect || g_initStatus != 0)
        return -1;
    // The SDK's clip and decode-job interface is not available to this build: a decoder library
    // alone cannot be driven without it, so no clip is decoded.
    return -1;
}

extern "C" void r3d_free(uint8_t* buffer)
{
    std::free(buffer);
}
