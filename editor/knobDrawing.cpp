// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/knobDrawing.h"
#include "editor/palette.h"

namespace
{
    // The large knob is the master drawing; the small knob's rim and face are
    // the same points scaled by these factors, so they come out very slightly
    // elliptical.
    constexpr float largeWidth = 76.0f;
    constexpr float largeHeight = 59.0f;
    constexpr float smallWidth = 45.0f;
    constexpr float smallHeight = 34.8557f;

    constexpr float centreX = 38.0f;
    constexpr float centreY = 36.6296f;
    constexpr float rimRadius = 26.0f;
    constexpr float faceRadius = 20.2222f;

    constexpr int numSegments = 8;
    constexpr float arcStartDegrees = 150.0f;
    constexpr float segmentDegrees = -37.5f;

    juce::AffineTransform scaleFor (knobDrawing::Size size)
    {
        if (size == knobDrawing::Size::small)
            return juce::AffineTransform::scale (smallWidth / largeWidth, smallHeight / largeHeight);

        return {};
    }

    // Angles run clockwise from 12 o'clock, as the slider's rotary angles do.
    juce::Point<float> pointAt (float radius, float radians)
    {
        return { centreX + radius * std::sin (radians), centreY - radius * std::cos (radians) };
    }

    // Unit tangent in the direction of increasing (clockwise) angle.
    juce::Point<float> tangentAt (float radians)
    {
        return { std::cos (radians), std::sin (radians) };
    }

    juce::Path pointerPath (knobDrawing::Size size)
    {
        // The small pointer is drawn to its own numbers, not scaled from the
        // large one, so that it keeps its capsule shape at the smaller size.
        juce::Path p;

        if (size == knobDrawing::Size::small)
            p.addRoundedRectangle (20.1491f, 1.09077f, 4.70175f, 13.7912f, 2.35088f);
        else
            p.addRoundedRectangle (33.6852f, 1.5f, 8.62963f, 24.037f, 4.31482f);

        return p;
    }
}

juce::Path knobDrawing::sector (Size size, float radius)
{
    const auto segment = juce::degreesToRadians (segmentDegrees);

    // Control points on the end tangents at the usual cubic approximation of
    // a circular arc, 4/3 tan (angle / 4) of the radius from each end.
    const auto handle = radius * 4.0f / 3.0f * std::tan (std::abs (segment) / 4.0f);

    auto angle = juce::degreesToRadians (arcStartDegrees);
    const auto start = pointAt (radius, angle);

    juce::Path p;
    p.startNewSubPath (start);

    for (int i = 0; i < numSegments; ++i)
    {
        const auto next = angle + segment;
        const auto from = pointAt (radius, angle);
        const auto to = pointAt (radius, next);

        // The arc runs anticlockwise, against the tangents' direction.
        p.cubicTo (from - tangentAt (angle) * handle,
                   to + tangentAt (next) * handle,
                   to);
        angle = next;
    }

    p.lineTo (centreX, centreY);
    p.lineTo (start);
    p.closeSubPath();

    p.applyTransform (scaleFor (size));
    return p;
}

void knobDrawing::draw (juce::Graphics& g, Size size, float sliderPosProportional,
                        float rotaryStartAngle, float rotaryEndAngle)
{
    using namespace palette;

    auto background = juce::Rectangle<float> (0.0f, 0.0f, largeWidth, largeHeight);
    if (size == Size::small)
        background = { 0.0f, 0.0f, smallWidth, smallHeight };

    g.setColour (orange);
    g.setOpacity (1.0f);
    g.fillRect (background);

    g.setColour (sand);
    g.setOpacity (1.0f);
    g.fillPath (sector (size, rimRadius));

    const auto face = sector (size, faceRadius);
    g.setColour (orange);
    g.setOpacity (1.0f);
    g.fillPath (face);

    // The pivot is the centre of the face's bounding box, control points
    // included, which sits a little above the sectors' centre; the pointer's
    // orbit is off-centre by that much, and the knobs are drawn that way.
    const auto pivot = face.getBounds().getCentre();
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto turn = juce::AffineTransform::rotation (angle, pivot.x, pivot.y);

    const auto pointer = pointerPath (size);

    g.setColour (sand);
    g.strokePath (pointer, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), turn);

    g.setColour (darkBrown);
    g.fillPath (pointer, turn);
}
