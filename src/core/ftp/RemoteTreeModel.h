#pragma once

#include <QAbstractItemModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// A server's folders as a tree, read one folder at a time when it is first opened:
// name, size and modification time, folders first. Names come from the server and are
// untrusted: only names that can stand for one entry of a folder are shown, so every
// path built from them stays inside the folder listed.
class RemoteTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, SizeColumn, ModifiedColumn, ColumnCount };
    static constexpr int PathRole = Qt::UserRole + 1;      // absolute remote path
    static constexpr int FolderRole = Qt::UserRole + 2;    // bool
    // The format remote entries are dragged in: one absolute path per line.
    static QString pathsMimeType();

    struct Entry
    {
        QString name;
        bool folder = false;
        qint64 size = -1;           // -1 when not known
        QDateTime modified;         // UTC; invalid when not known
    };
    // Reads one folder (absolute path); nullopt with *error set when it cannot be read.
    using Lister = std::function<std::optional<QList<Entry>>(const QString &path, QString *error)>;

    explicit RemoteTreeModel(QObject *parent = nullptr);
    ~RemoteTreeModel() override;

    // Empties the tree; the folders at root are read when first asked for.
    void setRoot(const QString &root, Lister lister);
    void clear();
    QString rootPath() const;
    bool hasRoot() const;

    QString pathOf(const QModelIndex &index) const;
    bool isFolder(const QModelIndex &index) const;
    // As the listing said: -1 and an invalid time when it did not.
    qint64 sizeOf(const QModelIndex &index) const;
    QDateTime modifiedOf(const QModelIndex &index) const;
    // The listed entry at path (absolute), or an invalid index (also for the root).
    QModelIndex indexOf(const QString &path) const;
    // Reads a folder again (invalid index: the root), keeping which of its folders were
    // open when the tree view asks again. False with the reason when it cannot be read.
    bool refresh(const QModelIndex &folder, QString *error = nullptr);
    // The names listed in a folder (invalid index: the root) so far.
    QStringList namesIn(const QModelIndex &folder) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // Sizes as people read them ("12.3 KB"); "" when not known.
    static QString sizeText(qint64 size);

signals:
    // A folder could not be read; it shows empty until Refresh reads it again.
    void listingFailed(const QString &path, const QString &reason);

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(const Node *node, int column = 0) const;
    bool load(Node *node, QString *error);

    std::unique_ptr<Node> m_root;
    Lister m_lister;
};
