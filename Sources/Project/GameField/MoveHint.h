#pragma once

#include <vector>

#include "Project/GameField/FieldRecords.h"

class CXMLNode;

// The markers of an available move (and of the finishing move) that fade in over the field.
// Stand-in until the move search exists: it loads nothing and is never shown.
class CMoveHint
{
public:
    void Load(const CXMLNode& arrow, const CXMLNode& marker)
    {
        (void)arrow;
        (void)marker;
    }
    void LoadMarker(const CXMLNode& marker) { (void)marker; }
    void Show(const std::vector<HitCell>& cells) { (void)cells; }
    // Fades out quickly.
    void Hide() {}
    // Hidden at once.
    void Reset() {}
    void Update() {}
    bool IsShown() const { return false; }
    void SetHold(bool hold) { (void)hold; }
};
