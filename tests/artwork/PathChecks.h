// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One closed contour of a path, flattened, with the bounds of its points
    (control points included, as juce::Path counts them). */
struct flatContour
{
    std::vector<juce::Point<float>> points;
    juce::Rectangle<float> bounds;
    bool closed = false;

    /** Shoelace area; positive for a contour that runs clockwise on screen (y down). */
    double signedArea() const
    {
        double area = 0.0;

        for (size_t i = 0; i < points.size(); ++i)
        {
            auto a = points[i];
            auto b = points[(i + 1) % points.size()];
            area += (double) a.x * b.y - (double) b.x * a.y;
        }

        return area * 0.5;
    }

    juce::Point<float> centre() const { return bounds.getCentre(); }
};

/** Splits a path into its contours, and counts the segment kinds that the
    lettering must not use. Cubics are flattened finely enough for areas. */
struct pathContents
{
    std::vector<flatContour> contours;
    int quadratics = 0;

    explicit pathContents (const juce::Path& path)
    {
        juce::Path::Iterator it (path);
        juce::Point<float> last;

        auto include = [this] (juce::Point<float> p)
        {
            // Rectangle::getUnion ignores empty rectangles, so grow the bounds by hand.
            auto& b = contours.back().bounds;
            auto left = juce::jmin (b.getX(), p.x), top = juce::jmin (b.getY(), p.y);
            auto right = juce::jmax (b.getRight(), p.x), bottom = juce::jmax (b.getBottom(), p.y);
            b = contours.back().points.empty() ? juce::Rectangle<float> (p.x, p.y, 0.0f, 0.0f)
                                               : juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom);
        };

        auto addPoint = [this, &include] (juce::Point<float> p)
        {
            include (p);
            contours.back().points.push_back (p);
        };

        while (it.next())
        {
            switch (it.elementType)
            {
                case juce::Path::Iterator::startNewSubPath:
                    contours.emplace_back();
                    last = { it.x1, it.y1 };
                    addPoint (last);
                    break;

                case juce::Path::Iterator::lineTo:
                    last = { it.x1, it.y1 };
                    addPoint (last);
                    break;

                case juce::Path::Iterator::cubicTo:
                {
                    const juce::Point<float> c1 (it.x1, it.y1), c2 (it.x2, it.y2), end (it.x3, it.y3);

                    for (int i = 1; i <= 16; ++i)
                    {
                        auto t = (float) i / 16.0f, u = 1.0f - t;
                        addPoint (last * (u * u * u) + c1 * (3.0f * u * u * t) + c2 * (3.0f * u * t * t) + end * (t * t * t));
                    }

                    // The bounds include the control points, as the path's own do.
                    include (c1);
                    include (c2);
                    last = end;
                    break;
                }

                case juce::Path::Iterator::quadraticTo:
                    ++quadratics;
                    last = { it.x2, it.y2 };
                    break;

                case juce::Path::Iterator::closePath:
                    contours.back().closed = true;
                    break;
            }
        }
    }
};
