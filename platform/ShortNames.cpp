// placeholder: written by the unit's owner
