// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/PluginEditor.h"
#include "editor/panelGeometry.h"
#include "editor/zoomSetting.h"

#include <cmath>

namespace
{
    float hostScaleOf (const juce::Component& c)
    {
        // The host's scale is a plain scale, so the determinant is its square.
        return std::max (std::sqrt (std::abs (c.getTransform().getDeterminant())), 1.0e-3f);
    }
}

SorvadineAudioProcessorEditor::SorvadineAudioProcessorEditor (SorvadineAudioProcessor& p)
    : juce::AudioProcessorEditor (&p),
      processorRef (p),
      mainPanel (p.parameters),
      menu (mainPanel.keySelector),
      settingsFile (zoomSetting::defaultFile())
{
    availableArea = [this]
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = isOnDesktop() ? displays.getDisplayForRect (getScreenBounds())
                                            : displays.getPrimaryDisplay();
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
    };

    menu.onZoomChosen = [this] (int percent)
    { chooseZoom (percent); };

    // Clicks on the panel itself, not on its widgets, reach mouseDown.
    mainPanel.addMouseListener (this, false);

    addAndMakeVisible (mainPanel);

    // The artwork is laid out for one size; the zoom scales all of it.
    setZoom (zoomSetting::read (settingsFile));
}

SorvadineAudioProcessorEditor::~SorvadineAudioProcessorEditor()
{
    mainPanel.removeMouseListener (this);
}

void SorvadineAudioProcessorEditor::paint (juce::Graphics&)
{
}

void SorvadineAudioProcessorEditor::resized()
{
    mainPanel.setBounds (panelGeometry::window);
}

int SorvadineAudioProcessorEditor::largestFittingZoom() const
{
    const auto area = availableArea != nullptr ? availableArea() : juce::Rectangle<int>();
    return zoomSetting::largestFitting (zoomSetting::steps.back(), hostScaleOf (*this), area, panelGeometry::window);
}

void SorvadineAudioProcessorEditor::setZoom (int percent)
{
    zoom = std::min (zoomSetting::isStep (percent) ? percent : 100, largestFittingZoom());

    mainPanel.setTransform (zoom == 100 ? juce::AffineTransform()
                                        : juce::AffineTransform::scale ((float) zoom / 100.0f));

    const auto size = zoomSetting::sizeAt (zoom, panelGeometry::window);
    setSize (size.getWidth(), size.getHeight());
    resized();
}

void SorvadineAudioProcessorEditor::chooseZoom (int percent)
{
    setZoom (percent);
    zoomSetting::write (settingsFile, percent);
}

void SorvadineAudioProcessorEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (newScale);

    // A larger host scale can leave the zoomed window too big for the screen.
    const auto fitting = largestFittingZoom();
    if (zoom > fitting)
    {
        setZoom (fitting);

        // The VST3 wrapper puts back the window's old size right after this
        // call returns; the smaller size is given again once it has.
        const juce::Component::SafePointer<SorvadineAudioProcessorEditor> editor (this);
        juce::MessageManager::callAsync ([editor]
                                         {
                                             if (editor != nullptr)
                                                 editor->setZoom (editor->zoom); });
    }
}

void SorvadineAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && (e.originalComponent == &mainPanel || e.originalComponent == this))
        showWindowMenu (e.getEventRelativeTo (this).getPosition());
}

bool SorvadineAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // The framework reports no Menu key (X's handler drops it), so
    // Shift+F10, the other usual key for a context menu, is the one.
    if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
    {
        showWindowMenu ({ 20, 20 });
        return true;
    }

    return false;
}

void SorvadineAudioProcessorEditor::showWindowMenu (juce::Point<int> where)
{
    const auto target = localPointToGlobal (where);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea ({ target.x, target.y, 1, 1 });

    juce::Component::SafePointer<SorvadineAudioProcessorEditor> alive (this);
    const auto chosen = [alive] (int result)
    {
        if (alive != nullptr)
            alive->menu.perform (result);
    };

    menu.build (zoom, largestFittingZoom()).showMenuAsync (options, chosen);
}
