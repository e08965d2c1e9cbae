// The text metric of the hex row painter: character cells for the view's byte view mode with
// gaps after values and margins after groups, plus the shaded colour groups.
#pragma once

#include "view/TAbstractTextMetric.h"

#include <vector>

class TDefaultTextMetric : public TAbstractTextMetric
{
public:
    explicit TDefaultTextMetric(ITextMetricOwner& AOwner);
    // The metric class of the hex row painter: a new metric, adopted by AOwner.
    static TAbstractTextMetric* Create(ITextMetricOwner& AOwner);

protected:
    void UpdateCharPositions(int32_t ABytesInRow, int32_t ACharWidth) override;

public:
    void Update() override;
    // The mode's value shape; bvmAddress follows the view's address width.
    TValueMetric ValueMetric() const override;
    virtual TByteViewMode ByteViewMode() const;

protected:
    virtual void UpdateColorGroups(int32_t ABytesInRow, int32_t ACharWidth);

public:
    // Every other completed group of BytesInColorGroup bytes, from the first, in pixels from the
    // left edge of the value column's text and RowHeight high; empty without group colouring.
    const std::vector<TRect>& ColorGroup() const { return FColorGroup; }

private:
    std::vector<TRect> FColorGroup;
};
