"""Companion package of the ``_tavrin_native`` extension: the command-line
program and loaders for the data the native module needs."""

from .ephemeris import default_kernel_path

__all__ = ["default_kernel_path"]
