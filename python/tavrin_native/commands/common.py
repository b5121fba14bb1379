"""Help texts shared by the subcommands."""

DATE_HELP = ("ISO-8601 date or date and time, UTC unless an offset is given; "
             "before 1972 the time is Universal Time (UT1)")
