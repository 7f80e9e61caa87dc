#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// A site dialog's Port box beside its address box: while the address names a port (which is
// the one a connection uses), the box shows that port, read-only, and says why; the port
// typed before comes back when the address names none again.
class AddressPortField : public QObject
{
    Q_OBJECT

public:
    AddressPortField(QLineEdit &address, QLineEdit &port);

    // The site's port setting, 0 for none (the protocol's own).
    void setSetting(int port);

private:
    void follow();

    QLineEdit &m_address;
    QLineEdit &m_port;
    QString m_typed; // the box's own text while it shows the address's port
};
