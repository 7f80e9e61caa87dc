#pragma once

#include <QObject>
#include <QString>

// A control of a window found the way users' tools find it: by its objectName. A window
// without it ends the test there, naming what is missing.
template<class T>
T *control(const QObject *window, const char *name)
{
    T *found = window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
    if (!found)
        qFatal("no %s named %s in %s", T::staticMetaObject.className(), name,
               window ? qPrintable(window->objectName()) : "a window that is gone");
    return found;
}

template<class T>
T *control(const QObject &window, const char *name)
{
    return control<T>(&window, name);
}
