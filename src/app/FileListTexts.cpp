/*
 * Puts Chinese texts in place of the size and modified time cells of a file dialog and the title
 * of its size column; other requests go on to the base proxy. The raw byte counts and times come
 * from the QFileSystemModel below, so data() changes nothing over another source model.
 */
#include "app/FileListTexts.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

namespace {

// The columns of the dialog's detailed list.
constexpr int kSizeColumn = 1;
constexpr int kModifiedColumn = 3;

} // namespace

QString fileSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Stops at TB, so larger sizes keep growing in that unit. 3,000,000,000 bytes go from
    // 2929687.5 KB through 2861.02 MB to 2.79 GB, shown as "2.8 GB".
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    // One decimal only where it tells something: 2.8 GB, but 368 KB.
    return QStringLiteral("%1 %2").arg(value, 0, 'f', value < 10.0 ? 1 : 0).arg(QLatin1String(units[unit]));
}

QVariant FileListTexts::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files || role != Qt::DisplayRole || (index.column() != kSizeColumn && index.column() != kModifiedColumn))
        return QIdentityProxyModel::data(index, role);
    // The file model understands its own indexes only, not the proxy's.
    const QModelIndex source = mapToSource(index);
    if (index.column() == kModifiedColumn)
        return QLocale(QLocale::Chinese, QLocale::China).toString(files->lastModified(source), QLocale::ShortFormat);
    if (files->isDir(source))
        return QIdentityProxyModel::data(index, role);
    return fileSizeText(files->size(source));
}

QVariant FileListTexts::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == kSizeColumn)
        return QString::fromUtf8("大小");
    return QIdentityProxyModel::headerData(section, orientation, role);
}
