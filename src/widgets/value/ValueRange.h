#pragma once
// The range of a number that the user edits: what a widget does when its unit gives a minimum
// above its maximum. The value is clamped as given (above the maximum to the maximum, anything
// else below the minimum to the minimum), so no typed value holds; the log says once a run that
// the unit's range is wrong.

class Glintar;
class GLControl;

namespace ValueWidgets {

// Called as a widget opens: a line in the unit's log when record's range is inverted.
void NoteRange(Glintar &unit, const GLControl &record);

} // namespace ValueWidgets
