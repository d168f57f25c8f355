// qordiagram.h: key 90, the whole p-T diagram of the current mixture from its model parameters
// alone: vapour-pressure curves, critical lines, three-phase lines with their critical end
// points, azeotropic lines, and the class of the mixture.
#pragma once

// What the last key 90 found.
struct DiagramCounts {
    int vapour;      // vapour-pressure curves
    int critical;    // critical lines
    int threephase;  // three-phase lines
    int cep;         // critical end points
    int azeotropic;  // azeotropic lines
    int critaz;      // critical azeotropes
    int aep;         // azeotropic end points
    int points;      // points written
};
struct DiagramResult {
    int type;    // 1..5 the class of van Konynenburg and Scott; 0 not classified
    int azsign;  // 0 no azeotrope; 1 positive (pressure maximum); -1 negative; 2 both signs
    DiagramCounts n;
};
extern DiagramResult lastdiagram;  // what the last key 90 found

// Key 90: finds, traces and writes every line of the diagram; prints and writes the type.
// 0 after the diagram (complete or stopped by an interrupt, which it says); -1 when the model
// has no diagram (a species without a critical point), with nothing written.
int key90();
// The class as text: "I" .. "V", or "not classified".
const char* typename90(int type);
