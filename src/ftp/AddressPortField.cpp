/*
 * Keeps a port box in step with an address box: each change of the address either locks the box on
 * the port named there or gives back the port set before.
 */
#include "ftp/AddressPortField.h"

#include "core/ftp/SiteAddress.h"

#include <QLineEdit>

AddressPortField::AddressPortField(QLineEdit &address, QLineEdit &port)
    : QObject(&port)
    , m_address(address)
    , m_port(port)
{
    connect(&address, &QLineEdit::textChanged, this, &AddressPortField::follow);
    follow();
}

void AddressPortField::setSetting(int port)
{
    const QString text = port > 0 ? QString::number(port) : QString();
    // Read-only doubles as the flag that the address's port is showing, so the setting waits in
    // m_typed.
    if (m_port.isReadOnly())
        m_typed = text;
    else
        m_port.setText(text);
}

void AddressPortField::follow()
{
    if (const int named = SiteAddress::portOf(m_address.text()); named > 0) {
        // Saved only on entering the locked state. With 2121 typed, "host:2" and then "host:21"
        // show 2 and 21, yet 2121 returns once the port is deleted.
        if (!m_port.isReadOnly())
            m_typed = m_port.text();
        m_port.setText(QString::number(named));
        m_port.setReadOnly(true);
        m_port.setToolTip(tr("The port in the address is the one used."));
        m_port.setAccessibleDescription(m_port.toolTip());
    } else if (m_port.isReadOnly()) {
        m_port.setText(m_typed);
        m_port.setReadOnly(false);
        m_port.setToolTip(QString());
        m_port.setAccessibleDescription(QString());
    }
}
