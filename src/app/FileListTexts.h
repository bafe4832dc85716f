// The file list of the program's file dialogs with sizes and times as a Chinese desktop writes them
// ("368 KB", "2026/1/5 14:03") under the column titles a Chinese desktop gives them ("大小" where Qt's own
// translation reads "体积"). Qt's own list writes them for the system's locale, which on most machines
// that run this program is English ("367.9 KiB", "16 Dec 2025").
#pragma once

#include <QIdentityProxyModel>

class FileListTexts : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

// A file size in bytes as the list shows it: "512 字节", "368 KB", "243 MB", "2.8 GB".
QString fileSizeText(qint64 bytes);
