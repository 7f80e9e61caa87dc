#pragma once

#include "editing/LivePreviewEngine.h"

#include <QObject>

// The module's entry point: the object the program's plugin loader finds.
class PreviewModule : public QObject, public LivePreviewEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LivePreviewEngine_iid FILE "preview.json")
    Q_INTERFACES(LivePreviewEngine)

public:
    LivePreviewView *createView(QWidget *parent, LivePreviewListener &listener, QString *reason) override;

private:
    // Once, before the engine's first profile.
    static bool prepareEngine(QString *reason);
};
