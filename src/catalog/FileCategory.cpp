#include "catalog/FileCategory.h"

#include <QCoreApplication>

QString FileCategory::displayName() const
{
    switch (value()) {
    case images: return QCoreApplication::translate("FileCategory", "Photos & Images");
    case videos: return QCoreApplication::translate("FileCategory", "Videos");
    case audio: return QCoreApplication::translate("FileCategory", "Audio");
    case documents: return QCoreApplication::translate("FileCategory", "Documents");
    case archives: return QCoreApplication::translate("FileCategory", "Archives");
    case other: return QCoreApplication::translate("FileCategory", "Other Files");
    }
    return {};
}
