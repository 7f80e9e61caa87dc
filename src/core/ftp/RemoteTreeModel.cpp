#include "core/ftp/RemoteTreeModel.h"

#include "core/ftp/FtpClient.h"
#include "core/ftp/FtpListing.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMimeData>
#include <algorithm>
#include <vector>

struct RemoteTreeModel::Node
{
    QString name;
    QString path;
    bool folder = true;
    qint64 size = -1;
    QDateTime modified;
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    bool fetched = false;
    bool failed = false;
    int row() const
    {
        if (!parent)
            return 0;
        for (size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i].get() == this)
                return int(i);
        return 0;
    }
};

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RemoteTreeModel", text);
}

} // namespace

QString RemoteTreeModel::pathsMimeType()
{
    return QStringLiteral("application/x-pelmora-remote-paths");
}

RemoteTreeModel::RemoteTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

RemoteTreeModel::~RemoteTreeModel() = default;

void RemoteTreeModel::setRoot(const QString &root, Lister lister)
{
    beginResetModel();
    m_root = std::make_unique<Node>();
    m_root->path = root;
    m_lister = std::move(lister);
    endResetModel();
}

void RemoteTreeModel::clear()
{
    beginResetModel();
    m_root.reset();
    m_lister = nullptr;
    endResetModel();
}

QString RemoteTreeModel::rootPath() const
{
    return m_root ? m_root->path : QString();
}

bool RemoteTreeModel::hasRoot() const
{
    return bool(m_root);
}

RemoteTreeModel::Node *RemoteTreeModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return m_root.get();
    return static_cast<Node *>(index.internalPointer());
}

QModelIndex RemoteTreeModel::indexOfNode(const Node *node, int column) const
{
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row(), column, const_cast<Node *>(node));
}

QString RemoteTreeModel::pathOf(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n ? n->path : QString();
}

bool RemoteTreeModel::isFolder(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n && n->folder;
}

qint64 RemoteTreeModel::sizeOf(const QModelIndex &index) const
{
    const Node *n = index.isValid() ? nodeOf(index) : nullptr;
    return n ? n->size : -1;
}

QDateTime RemoteTreeModel::modifiedOf(const QModelIndex &index) const
{
    const Node *n = index.isValid() ? nodeOf(index) : nullptr;
    return n ? n->modified : QDateTime();
}

QModelIndex RemoteTreeModel::indexOf(const QString &path) const
{
    if (!m_root)
        return {};
    const Node *n = m_root.get();
    while (n && n->path != path) {
        const Node *next = nullptr;
        for (const auto &c : n->children) {
            const QString prefix = c->path.endsWith(QLatin1Char('/')) ? c->path : c->path + QLatin1Char('/');
            if (c->path == path || (c->folder && path.startsWith(prefix))) {
                next = c.get();
                break;
            }
        }
        n = next;
    }
    return indexOfNode(n);
}

QStringList RemoteTreeModel::namesIn(const QModelIndex &folder) const
{
    QStringList names;
    if (const Node *n = nodeOf(folder))
        for (const auto &c : n->children)
            names.append(c->name);
    return names;
}

bool RemoteTreeModel::load(Node *node, QString *error)
{
    node->fetched = true;
    if (!m_lister)
        return false;
    QString reason;
    const std::optional<QList<Entry>> listed = m_lister(node->path, &reason);
    if (!listed) {
        if (error)
            *error = reason;
        // Read again on Refresh only: a view asks for more at every layout, and a server
        // that is gone would be called again and again.
        node->failed = true;
        emit listingFailed(node->path, reason);
        return false;
    }
    node->failed = false;
    std::vector<std::unique_ptr<Node>> children;
    for (const Entry &e : *listed) {
        // A name that cannot stand for one entry here is never shown nor used in a path.
        if (!FtpListing::isSafeName(e.name))
            continue;
        const QString path = FtpClient::joinPath(node->path, e.name);
        if (path.isEmpty())
            continue;
        auto c = std::make_unique<Node>();
        c->name = e.name;
        c->path = path;
        c->folder = e.folder;
        c->size = e.folder ? -1 : e.size;
        c->modified = e.modified;
        c->parent = node;
        // A file has nothing to read.
        c->fetched = !e.folder;
        children.push_back(std::move(c));
    }
    std::stable_sort(children.begin(), children.end(), [](const auto &a, const auto &b) {
        if (a->folder != b->folder)
            return a->folder;
        const int c = a->name.compare(b->name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a->name < b->name;
    });
    if (children.empty())
        return true;
    beginInsertRows(indexOfNode(node), 0, int(children.size()) - 1);
    node->children = std::move(children);
    endInsertRows();
    return true;
}

bool RemoteTreeModel::refresh(const QModelIndex &folder, QString *error)
{
    Node *node = nodeOf(folder);
    if (!node || !node->folder)
        return false;
    if (!node->children.empty()) {
        beginRemoveRows(folder, 0, int(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    return load(node, error);
}

QModelIndex RemoteTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *p = nodeOf(parent);
    if (!p || row < 0 || column < 0 || column >= ColumnCount || row >= int(p->children.size()))
        return {};
    return createIndex(row, column, p->children[size_t(row)].get());
}

QModelIndex RemoteTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const Node *n = nodeOf(child);
    return n ? indexOfNode(n->parent) : QModelIndex();
}

int RemoteTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const Node *n = nodeOf(parent);
    return n ? int(n->children.size()) : 0;
}

int RemoteTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QString RemoteTreeModel::sizeText(qint64 size)
{
    if (size < 0)
        return QString();
    return QLocale().formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat);
}

QVariant RemoteTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *n = index.isValid() ? nodeOf(index) : nullptr;
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (index.column() == NameColumn)
            return n->name;
        if (index.column() == SizeColumn)
            return sizeText(n->size);
        if (index.column() == ModifiedColumn)
            return n->modified.isValid() ? QLocale().toString(n->modified.toLocalTime(), QLocale::ShortFormat)
                                         : QString();
        return {};
    case Qt::ToolTipRole:
        return n->path;
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case PathRole:
        return n->path;
    case FolderRole:
        return n->folder;
    default:
        return {};
    }
}

QVariant RemoteTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (section) {
    case NameColumn:
        return tr("Name");
    case SizeColumn:
        return tr("Size");
    case ModifiedColumn:
        return tr("Modified");
    default:
        return {};
    }
}

bool RemoteTreeModel::hasChildren(const QModelIndex &parent) const
{
    const Node *n = nodeOf(parent);
    if (!n)
        return false;
    return n->folder && (!n->fetched || n->failed || !n->children.empty());
}

bool RemoteTreeModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *n = nodeOf(parent);
    return n && n->folder && !n->fetched && m_lister;
}

void RemoteTreeModel::fetchMore(const QModelIndex &parent)
{
    if (Node *n = nodeOf(parent); n && n->folder && !n->fetched)
        load(n, nullptr);
}

Qt::ItemFlags RemoteTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (isFolder(index))
        f |= Qt::ItemIsDropEnabled;
    else
        f |= Qt::ItemNeverHasChildren;
    return f;
}

QStringList RemoteTreeModel::mimeTypes() const
{
    return {pathsMimeType()};
}

QMimeData *RemoteTreeModel::mimeData(const QModelIndexList &indexes) const
{
    QStringList paths;
    for (const QModelIndex &i : indexes)
        if (i.column() == NameColumn && !paths.contains(pathOf(i)))
            paths.append(pathOf(i));
    if (paths.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(pathsMimeType(), paths.join(QLatin1Char('\n')).toUtf8());
    return data;
}

Qt::DropActions RemoteTreeModel::supportedDragActions() const
{
    return Qt::CopyAction;
}
