#pragma once

#include "app/ActionStates.h"

#include <QList>
#include <QPair>
#include <QString>

// Each field of ActionStates beside the source (English) text of the command it sets, so that
// tests can name the states as the menus do.
inline QList<QPair<QString, ActionState>> actionStatesByCommand(const ActionStates &s)
{
    static const char *const modes[ActionStates::calcModeCount] = {
        "Attenuation 2P", "Attenuation 5P",      "Losses 2PA",
        "Losses LSA",     "Return losses (ORL)", "Reflection coefficient (REF)"};
    QList<QPair<QString, ActionState>> all = {
        {"Add trace", s.addTrace},
        {"Close trace", s.closeTrace},
        {"Close window", s.closeWindow},
        {"Save", s.save},
        {"Save as...", s.saveAs},
        {"Print", s.print},
        {"Previous file", s.previousFile},
        {"Next file", s.nextFile},
        {"Parameters", s.parameters},
        {"Zoom in X", s.zoomInX},
        {"Zoom out X", s.zoomOutX},
        {"Zoom in Y", s.zoomInY},
        {"Zoom out Y", s.zoomOutY},
        {"Area zoom", s.areaZoom},
        {"Cancel zoom", s.cancelZoom},
        {"Show side panel", s.sidePanel},
        {"Show grid", s.grid},
        {"Autoanalysis", s.autoanalysis},
        {"Show event table", s.eventTable},
        {"Filter", s.filter},
        {"Show cable map", s.cableMap},
        {"Logarithmical scale", s.logScale},
        {"Shortening coefficient...", s.shortening},
    };
    for (int i = 0; i < ActionStates::calcModeCount; ++i)
        all.append({QString::fromLatin1(modes[i]), s.calcModes[i]});
    return all;
}

// A state as letters: e/d enabled or disabled, c/u checked or unchecked, v/h visible or
// hidden; a letter pair that the state leaves alone is missing.
inline QString actionStateLetters(const ActionState &s)
{
    QString letters;
    if (s.enabled)
        letters += *s.enabled ? 'e' : 'd';
    if (s.checked)
        letters += *s.checked ? 'c' : 'u';
    if (s.visible)
        letters += *s.visible ? 'v' : 'h';
    return letters;
}
