"""
Tavrin Native Backend Forge
"""
from __future__ import annotations
import collections.abc
import numpy
import typing
__all__: list[str] = ['ChebyshevEvaluator', 'CubicSmoothingSpline', 'Event', 'EventType', 'FixedStarEvaluator', 'HeliacalEvent', 'HeliacalPhase', 'HeliacalPhases', 'IEvaluator', 'LagrangeEvaluator', 'LocalEclipsePhase', 'LocalLunarCircumstances', 'LocalSolarCircumstances', 'LolaPointCloud', 'Mat3', 'MaxPerBin', 'NativePckKernelHandle', 'NativePlanetaryEvaluator', 'NativeSpeculumPoint', 'NativeSpkKernelHandle', 'NegateEvaluator', 'NutationEpochCache', 'ObservedPlace', 'OccultationEvent', 'PenumbralClearanceScan', 'PenumbralClearanceScanner', 'PenumbralEnvelopeCandidate', 'PiecewiseEvaluator', 'Point2D', 'RelativeEvaluator', 'SearchPool', 'SearchResult', 'SkyPlanePaBinMaxima', 'SkyPlaneProjection', 'SphericalCoords', 'SpkSegmentEvaluator', 'SumEvaluator', 'TopocentricEvaluator', 'TtToTdbEvaluator', 'Type13Evaluator', 'Vec3', 'angular_separation', 'apparent_sidereal_time', 'apply_aberration_velocity', 'apply_frame_bias', 'arcus_visionis', 'asc_from_armc', 'ayanamsa', 'bin_by_position_angle', 'brent_minimize', 'brent_root', 'calculate_houses_cusps', 'calendar_from_jd', 'campanus_regio_sin_zenith_distance', 'cartesian_to_spherical_bulk', 'compute_placidian_arcs_matrix', 'compute_placidian_pair_arcs', 'compute_under_pole_arcs_matrix', 'compute_under_pole_pair_arcs', 'convex_hull_2d', 'cross_product_bulk', 'declination_batch', 'dot_product_bulk', 'earth_rotation_angle', 'east_point_from_armc', 'ecliptic_longitude_batch', 'ecliptic_to_equatorial', 'equatorial_to_ecliptic', 'find_aspects', 'find_aspects_to_longitude', 'find_conjunctions', 'find_extrema', 'find_heliacal_phases', 'find_horizon_events', 'find_ingresses', 'find_lunar_eclipses', 'find_lunar_syzygy_candidates', 'find_occultations', 'find_roots', 'find_solar_eclipses', 'find_solar_syzygy_candidates', 'find_stations', 'find_sun_at_alt', 'geodetic_to_cartesian_wgs84', 'greenwich_mean_sidereal_time', 'harmogram_compute_components', 'harmogram_intensity_components', 'harmogram_trace_batch', 'heliacal_signed_elongation', 'horner', 'jd_utc_to_et_seconds_past_j2000', 'julian_day', 'lagrange_interpolate', 'lexsort_by_bin_and_radius', 'load_naif_lsk', 'load_spk_segment_evaluator', 'local_lunar_eclipse_contacts', 'local_solar_eclipse_circumstances', 'longitude_difference', 'longitude_difference_batch', 'lonlat_to_vec3', 'mc_from_armc', 'mean_lunar_apogee', 'mean_lunar_node', 'mean_obliquity_p03', 'newton_safe', 'normalize_longitude_bulk', 'normalize_vectors_bulk', 'nutation_2000a', 'nutation_2000r06_series_ready', 'observe_places', 'open_pck_kernel', 'open_spk_kernel', 'osculating_lunar_points', 'penumbral_envelope_candidates', 'penumbral_lawful_azimuth_interval', 'placidian_mundane_arc', 'placidian_required_ha', 'project_onto_plane_bulk', 'radec_to_vec3', 'ray_hull_intersection', 'read_daf_catalog', 'read_spk_chebyshev_segment_payload', 'read_spk_type13_segment_payload', 'reduce_local_angles', 'regiomontanus_pole_height', 'regiomontanus_under_pole_arc', 'rotation_matrix_apply', 'rotation_matrix_multiply', 'search_heliacal_rising', 'search_heliacal_setting', 'select_max_radius_per_bin', 'set_nutation_2000a_tables', 'solve_light_time', 'spherical_to_cartesian_bulk', 'spk_chebyshev_record', 'spk_chebyshev_record_with_derivative', 'spk_chebyshev_series_bulk_evaluate', 'spk_chebyshev_series_record', 'spk_chebyshev_series_record_with_derivative', 'spk_type13_record', 'target_topocentric_altitude', 'topocentric_pole_height', 'topocentric_under_pole_arc', 'under_pole_arc_native', 'under_pole_w', 'vec3_to_lonlat', 'vec3_to_lonlat_signed', 'vec3_to_radec', 'vertex_from_armc']
class Vec3:
    def __init__(self, arg0: typing.SupportsFloat | typing.SupportsIndex, arg1: typing.SupportsFloat | typing.SupportsIndex, arg2: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    def norm(self) -> float:
        ...
    def unit(self) -> Vec3:
        ...
    @property
    def x(self) -> float:
        ...
    @x.setter
    def x(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def y(self) -> float:
        ...
    @y.setter
    def y(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def z(self) -> float:
        ...
    @z.setter
    def z(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
class Mat3:
    @staticmethod
    def compose(arg0: Mat3, arg1: Mat3) -> Mat3:
        ...
    @staticmethod
    def identity() -> Mat3:
        ...
    @staticmethod
    def mul_mat(arg0: Mat3, arg1: Mat3) -> Mat3:
        ...
    @staticmethod
    def mul_vec(arg0: Mat3, arg1: Vec3) -> Vec3:
        ...
    @staticmethod
    def rot_x(arg0: typing.SupportsFloat | typing.SupportsIndex) -> Mat3:
        ...
    @staticmethod
    def rot_y(arg0: typing.SupportsFloat | typing.SupportsIndex) -> Mat3:
        ...
    @staticmethod
    def rot_z(arg0: typing.SupportsFloat | typing.SupportsIndex) -> Mat3:
        ...
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, arg0: typing.Annotated[collections.abc.Sequence[typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(3)"]], "FixedSize(3)"]) -> None:
        ...
    def determinant(self) -> float:
        ...
    def inverse(self) -> Mat3:
        ...
    def is_orthonormal(self, epsilon: typing.SupportsFloat | typing.SupportsIndex = 1e-12) -> bool:
        ...
    def orthonormalize(self) -> Mat3:
        ...
    def transpose(self) -> Mat3:
        ...
    @property
    def data(self) -> list:
        ...
    @data.setter
    def data(self, arg1: typing.Annotated[collections.abc.Sequence[typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(3)"]], "FixedSize(3)"]) -> None:
        ...
class CubicSmoothingSpline:
    def __init__(self, x: collections.abc.Sequence[float] | collections.abc.Buffer, y: collections.abc.Sequence[float] | collections.abc.Buffer, p: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    def evaluate(self, target: typing.SupportsFloat | typing.SupportsIndex) -> float:
        ...
    def get_M(self) -> list:
        ...
    def get_knots(self) -> list:
        ...
    def get_y_hat(self) -> list:
        ...
class IEvaluator:
    def evaluate(self, epoch: typing.SupportsFloat | typing.SupportsIndex) -> list[float]:
        ...
    def evaluate_batch(self, epochs: collections.abc.Sequence[float] | collections.abc.Buffer) -> list[list[float]]:
        ...
class TtToTdbEvaluator(IEvaluator):
    @staticmethod
    def convert(jd_tt: typing.SupportsFloat | typing.SupportsIndex) -> float:
        ...
    def __init__(self, raw_tdb_evaluator: IEvaluator | None) -> None:
        ...
class ChebyshevEvaluator(IEvaluator):
    def __init__(self, init: typing.SupportsFloat | typing.SupportsIndex, intlen: typing.SupportsFloat | typing.SupportsIndex, record_count: typing.SupportsInt | typing.SupportsIndex, component_count: typing.SupportsInt | typing.SupportsIndex, coefficient_count: typing.SupportsInt | typing.SupportsIndex, coefficients: collections.abc.Sequence[float] | collections.abc.Buffer) -> None:
        ...
class SpkSegmentEvaluator(IEvaluator):
    def chebyshev_metadata(self) -> tuple[float, float, int, int, int]:
        ...
    def chebyshev_records(self, first: typing.SupportsInt | typing.SupportsIndex, count: typing.SupportsInt | typing.SupportsIndex = 1) -> tuple:
        ...
    def position(self, jd: typing.SupportsFloat | typing.SupportsIndex, jd2: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> list[float]:
        ...
    def position_and_velocity(self, jd: typing.SupportsFloat | typing.SupportsIndex, jd2: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> tuple[list[float], list[float]]:
        ...
class Type13Evaluator(IEvaluator):
    def __init__(self, epochs: collections.abc.Sequence[float] | collections.abc.Buffer, states: collections.abc.Sequence[float] | collections.abc.Buffer, window: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
class RelativeEvaluator(IEvaluator):
    def __init__(self, target: IEvaluator | None, observer: IEvaluator | None) -> None:
        ...
class SumEvaluator(IEvaluator):
    def __init__(self, first: IEvaluator | None, second: IEvaluator | None) -> None:
        ...
class PiecewiseEvaluator(IEvaluator):
    """
    The state from the first piece (start, end, evaluator), in the order given, whose span of Julian dates holds the epoch.
    """
    def __init__(self, pieces: collections.abc.Sequence[tuple[typing.SupportsFloat | typing.SupportsIndex, typing.SupportsFloat | typing.SupportsIndex, IEvaluator]]) -> None:
        ...
class NegateEvaluator(IEvaluator):
    def __init__(self, source: IEvaluator | None) -> None:
        ...
class TopocentricEvaluator(IEvaluator):
    def __init__(self, source: IEvaluator | None, latitude: typing.SupportsFloat | typing.SupportsIndex, longitude: typing.SupportsFloat | typing.SupportsIndex, elevation: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
class FixedStarEvaluator(IEvaluator):
    def __init__(self, ra_deg: typing.SupportsFloat | typing.SupportsIndex, dec_deg: typing.SupportsFloat | typing.SupportsIndex, pmra_mas: typing.SupportsFloat | typing.SupportsIndex, pmdec_mas: typing.SupportsFloat | typing.SupportsIndex, parallax: typing.SupportsFloat | typing.SupportsIndex, rv: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
class NativeSpkKernelHandle:
    def batch_segment_position_and_velocity(self, specs: collections.abc.Iterable, jd: typing.SupportsFloat | typing.SupportsIndex, jd2: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> list:
        ...
    def batch_segment_position_requests(self, arg0: collections.abc.Iterable) -> list:
        ...
    def catalog(self) -> dict:
        ...
    def close(self) -> None:
        ...
    def load_segment_evaluator(self, start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, data_type: typing.SupportsInt | typing.SupportsIndex) -> SpkSegmentEvaluator:
        ...
    def segment_cache_limit(self) -> int:
        ...
    def segment_cache_size(self) -> int:
        ...
    def segment_position(self, start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, data_type: typing.SupportsInt | typing.SupportsIndex, jd: typing.SupportsFloat | typing.SupportsIndex, jd2: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> list[float]:
        ...
    def segment_position_and_velocity(self, start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, data_type: typing.SupportsInt | typing.SupportsIndex, jd: typing.SupportsFloat | typing.SupportsIndex, jd2: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> tuple[list[float], list[float]]:
        ...
class NativePckKernelHandle:
    def catalog(self) -> dict:
        ...
    def close(self) -> None:
        ...
    def coverage(self, frame_class_id: typing.SupportsInt | typing.SupportsIndex = 31008) -> tuple[float, float]:
        ...
    def euler_angles(self, jd_tdb: typing.SupportsFloat | typing.SupportsIndex, frame_class_id: typing.SupportsInt | typing.SupportsIndex = 31008) -> tuple:
        ...
    def rotation_matrix(self, jd_tdb: typing.SupportsFloat | typing.SupportsIndex, frame_class_id: typing.SupportsInt | typing.SupportsIndex = 31008) -> tuple[tuple, tuple, tuple]:
        ...
    def segment_cache_size(self) -> int:
        ...
class NativePlanetaryEvaluator:
    @typing.overload
    def __init__(self, kernel: NativeSpkKernelHandle | None) -> None:
        ...
    @typing.overload
    def __init__(self, kernels: collections.abc.Sequence[NativeSpkKernelHandle]) -> None:
        ...
    def evaluate_all_planets_apparent_geocentric_ecliptic(self, bodies: collections.abc.Sequence[str], public_specs: collections.abc.Iterable, body_specs: dict, epoch_tdb: typing.SupportsFloat | typing.SupportsIndex, obliquity_deg: typing.SupportsFloat | typing.SupportsIndex, rotation_matrix: typing.Any) -> list[tuple[str, float, float, float, float, bool]]:
        ...
    def evaluate_all_planets_apparent_with_speed(self, bodies: collections.abc.Sequence[str], public_specs: collections.abc.Iterable, body_specs: dict, epoch_tdb: typing.SupportsFloat | typing.SupportsIndex, obliquity_deg: typing.SupportsFloat | typing.SupportsIndex, rotation_matrix: typing.Any, rate_step_days: typing.SupportsFloat | typing.SupportsIndex, rate_minus_epoch_tdb: typing.SupportsFloat | typing.SupportsIndex, rate_minus_obliquity_deg: typing.SupportsFloat | typing.SupportsIndex, rate_minus_rotation_matrix: typing.Any, rate_plus_epoch_tdb: typing.SupportsFloat | typing.SupportsIndex, rate_plus_obliquity_deg: typing.SupportsFloat | typing.SupportsIndex, rate_plus_rotation_matrix: typing.Any) -> list[tuple[str, float, float, float, float, bool]]:
        ...
class NutationEpochCache:
    def __init__(self) -> None:
        ...
    def size(self) -> int:
        ...
class OccultationEvent:
    @property
    def is_total(self) -> bool:
        ...
    @property
    def separation_min(self) -> float:
        ...
    @property
    def t_end(self) -> float:
        ...
    @property
    def t_mid(self) -> float:
        ...
    @property
    def t_start(self) -> float:
        ...
class EventType:
    """
    Members:
    
      STATION
    
      INGRESS
    
      OCCULTATION
    """
    INGRESS: typing.ClassVar[EventType]
    OCCULTATION: typing.ClassVar[EventType]
    STATION: typing.ClassVar[EventType]
    __members__: typing.ClassVar[dict[str, EventType]]
    @typing.overload
    def __eq__(self, other: EventType) -> bool:
        ...
    @typing.overload
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    def __int__(self) -> int:
        ...
    @typing.overload
    def __ne__(self, other: EventType) -> bool:
        ...
    @typing.overload
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class SearchResult:
    @property
    def description(self) -> str:
        ...
    @property
    def jd(self) -> float:
        ...
    @property
    def type(self) -> EventType:
        ...
    @property
    def value(self) -> float:
        ...
class SearchPool:
    def __init__(self) -> None:
        ...
    def add_ingress_task(self, arg0: IEvaluator, arg1: IEvaluator) -> None:
        ...
    def add_occultation_task(self, arg0: IEvaluator, arg1: typing.SupportsFloat | typing.SupportsIndex, arg2: IEvaluator, arg3: typing.SupportsFloat | typing.SupportsIndex, arg4: IEvaluator) -> None:
        ...
    def add_station_task(self, arg0: IEvaluator, arg1: IEvaluator) -> None:
        ...
    def run(self, a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, dt: typing.SupportsFloat | typing.SupportsIndex = 0.5) -> list[SearchResult]:
        ...
class Event:
    description: str
    type: str
    @property
    def t_end(self) -> float:
        ...
    @t_end.setter
    def t_end(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def t_mid(self) -> float:
        ...
    @t_mid.setter
    def t_mid(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def t_start(self) -> float:
        ...
    @t_start.setter
    def t_start(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def value(self) -> float:
        ...
    @value.setter
    def value(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
class PenumbralClearanceScan:
    @property
    def local_maximum_brackets(self) -> list[typing.Annotated[list[float], "FixedSize(3)"]]:
        ...
    @property
    def sampled_maximum(self) -> float:
        ...
class PenumbralClearanceScanner:
    def __init__(self, epochs: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], shadow_rows: collections.abc.Sequence[typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(8)"]]) -> None:
        ...
    def scan(self, site_xyz_itrf_km: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(3)"], witness_epoch: typing.SupportsFloat | typing.SupportsIndex, witness_shadow_row: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(8)"]) -> PenumbralClearanceScan:
        ...
    def size(self) -> int:
        ...
class PenumbralEnvelopeCandidate:
    @property
    def azimuth_rad(self) -> float:
        ...
    @property
    def latitude_deg(self) -> float:
        ...
    @property
    def longitude_deg(self) -> float:
        ...
    @property
    def signed_half_chord_sq_km2(self) -> float:
        ...
    @property
    def xyz_itrf_km(self) -> typing.Annotated[list[float], "FixedSize(3)"]:
        ...
class LocalEclipsePhase:
    @property
    def altitude(self) -> float:
        ...
    @property
    def jd_tt(self) -> float:
        ...
class LocalSolarCircumstances:
    @property
    def contacts(self) -> typing.Annotated[list[LocalEclipsePhase | None], "FixedSize(4)"]:
        ...
    @property
    def magnitude(self) -> float:
        ...
    @property
    def maximum(self) -> LocalEclipsePhase:
        ...
    @property
    def obscuration(self) -> float:
        ...
    @property
    def type(self) -> str:
        ...
    @property
    def visible(self) -> bool:
        ...
class LocalLunarCircumstances:
    @property
    def contacts(self) -> typing.Annotated[list[LocalEclipsePhase | None], "FixedSize(6)"]:
        ...
    @property
    def maximum(self) -> LocalEclipsePhase:
        ...
    @property
    def visible(self) -> bool:
        ...
class NativeSpeculumPoint:
    is_eastern: bool
    name: str
    upper: bool
    def __init__(self, name: str = '', lon: typing.SupportsFloat | typing.SupportsIndex = 0.0, lat: typing.SupportsFloat | typing.SupportsIndex = 0.0, ra: typing.SupportsFloat | typing.SupportsIndex = 0.0, dec: typing.SupportsFloat | typing.SupportsIndex = 0.0, ha: typing.SupportsFloat | typing.SupportsIndex = 0.0, dsa: typing.SupportsFloat | typing.SupportsIndex = 0.0, nsa: typing.SupportsFloat | typing.SupportsIndex = 0.0, upper: bool = True, f: typing.SupportsFloat | typing.SupportsIndex = 0.0, is_eastern: bool = False) -> None:
        ...
    @property
    def dec(self) -> float:
        ...
    @dec.setter
    def dec(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def dsa(self) -> float:
        ...
    @dsa.setter
    def dsa(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def f(self) -> float:
        ...
    @f.setter
    def f(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def ha(self) -> float:
        ...
    @ha.setter
    def ha(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def lat(self) -> float:
        ...
    @lat.setter
    def lat(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def lon(self) -> float:
        ...
    @lon.setter
    def lon(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def nsa(self) -> float:
        ...
    @nsa.setter
    def nsa(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def ra(self) -> float:
        ...
    @ra.setter
    def ra(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
class HeliacalEvent:
    @property
    def arcus_visionis(self) -> float:
        ...
    @property
    def day_offset(self) -> int:
        ...
    @property
    def elongation(self) -> float:
        ...
    @property
    def event_kind(self) -> str:
        ...
    @property
    def is_found(self) -> bool:
        ...
    @property
    def jd_ut(self) -> float:
        ...
    @property
    def star_altitude(self) -> float:
        ...
class HeliacalPhase:
    @property
    def is_found(self) -> bool:
        ...
    @property
    def jd_tt(self) -> float:
        ...
    @property
    def jd_ut(self) -> float:
        ...
    @property
    def star_azimuth(self) -> float:
        ...
    @property
    def sun_altitude(self) -> float:
        ...
class HeliacalPhases:
    @property
    def acronychal_rising(self) -> HeliacalPhase:
        ...
    @property
    def cosmic_setting(self) -> HeliacalPhase:
        ...
    @property
    def heliacal_rising(self) -> HeliacalPhase:
        ...
    @property
    def heliacal_setting(self) -> HeliacalPhase:
        ...
    @property
    def horizon(self) -> str:
        ...
class _PhysicalVisibilityDirectExtinctionKernel:
    def __init__(self, extinction_magnitude: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], spectral_bin_count: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    def interpolate(self, low: typing.SupportsInt | typing.SupportsIndex, high: typing.SupportsInt | typing.SupportsIndex, fraction: typing.SupportsFloat | typing.SupportsIndex) -> tuple[tuple, tuple]:
        ...
class SphericalCoords:
    @property
    def lat_deg(self) -> list[float]:
        ...
    @lat_deg.setter
    def lat_deg(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def lon_deg(self) -> list[float]:
        ...
    @lon_deg.setter
    def lon_deg(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def radius_km(self) -> list[float]:
        ...
    @radius_km.setter
    def radius_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
class Point2D:
    def __init__(self, arg0: typing.SupportsFloat | typing.SupportsIndex, arg1: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def x(self) -> float:
        ...
    @x.setter
    def x(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def y(self) -> float:
        ...
    @y.setter
    def y(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
class SkyPlaneProjection:
    @property
    def east_km(self) -> list[float]:
        ...
    @east_km.setter
    def east_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def north_km(self) -> list[float]:
        ...
    @north_km.setter
    def north_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def pa_deg(self) -> list[float]:
        ...
    @pa_deg.setter
    def pa_deg(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def radius_km(self) -> list[float]:
        ...
    @radius_km.setter
    def radius_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
class SkyPlanePaBinMaxima:
    @property
    def admitted_source_point_count(self) -> int:
        ...
    @admitted_source_point_count.setter
    def admitted_source_point_count(self, arg0: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    @property
    def bin_centers_unwrapped_deg(self) -> list[float]:
        ...
    @bin_centers_unwrapped_deg.setter
    def bin_centers_unwrapped_deg(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def bin_count(self) -> int:
        ...
    @bin_count.setter
    def bin_count(self, arg0: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    @property
    def bin_indices(self) -> list[int]:
        ...
    @bin_indices.setter
    def bin_indices(self, arg0: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex]) -> None:
        ...
    @property
    def point_indices(self) -> list[int]:
        ...
    @point_indices.setter
    def point_indices(self, arg0: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex]) -> None:
        ...
    @property
    def radii_km(self) -> list[float]:
        ...
    @radii_km.setter
    def radii_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
class MaxPerBin:
    @property
    def bins(self) -> list[int]:
        ...
    @bins.setter
    def bins(self, arg0: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex]) -> None:
        ...
    @property
    def point_indices(self) -> list[int]:
        ...
    @point_indices.setter
    def point_indices(self, arg0: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex]) -> None:
        ...
    @property
    def radii_km(self) -> list[float]:
        ...
    @radii_km.setter
    def radii_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
class LolaPointCloud:
    @typing.overload
    def __init__(self, arg0: collections.abc.Sequence[float] | collections.abc.Buffer, arg1: collections.abc.Sequence[float] | collections.abc.Buffer, arg2: collections.abc.Sequence[float] | collections.abc.Buffer) -> None:
        ...
    @typing.overload
    def __init__(self) -> None:
        ...
    def filter_by_position_angle(self, arg0: Vec3, arg1: Vec3, arg2: typing.SupportsFloat | typing.SupportsIndex, arg3: typing.SupportsFloat | typing.SupportsIndex) -> LolaPointCloud:
        ...
    def filter_by_radius(self, arg0: Vec3, arg1: Vec3, arg2: typing.SupportsFloat | typing.SupportsIndex) -> LolaPointCloud:
        ...
    def filter_by_visibility(self, arg0: Vec3) -> LolaPointCloud:
        ...
    def filter_combined(self, arg0: Vec3, arg1: Vec3, arg2: Vec3, arg3: typing.SupportsFloat | typing.SupportsIndex, arg4: typing.SupportsFloat | typing.SupportsIndex, arg5: typing.SupportsFloat | typing.SupportsIndex) -> LolaPointCloud:
        ...
    def get_x(self) -> list[float]:
        ...
    def get_y(self) -> list[float]:
        ...
    def get_z(self) -> list[float]:
        ...
    def project_max_radius_per_pa_bin(self, observer_dir: Vec3, sky_east: Vec3, sky_north: Vec3, pa_lower_unwrapped_deg: typing.SupportsFloat | typing.SupportsIndex, pa_upper_unwrapped_deg: typing.SupportsFloat | typing.SupportsIndex, bin_width_deg: typing.SupportsFloat | typing.SupportsIndex, observer_distance_km: typing.SupportsFloat | typing.SupportsIndex = ..., raw_radius_min_km: typing.SupportsFloat | typing.SupportsIndex | None = None, raw_radius_max_km: typing.SupportsFloat | typing.SupportsIndex | None = None) -> SkyPlanePaBinMaxima:
        ...
    def project_to_sky_plane(self, observer_dir: Vec3, sky_east: Vec3, sky_north: Vec3, observer_distance_km: typing.SupportsFloat | typing.SupportsIndex = ...) -> SkyPlaneProjection:
        ...
    def to_spherical(self) -> SphericalCoords:
        ...
    @property
    def size(self) -> int:
        ...
    @property
    def x_data(self) -> int:
        ...
    @property
    def x_view(self) -> numpy.ndarray:
        ...
    @property
    def y_data(self) -> int:
        ...
    @property
    def y_view(self) -> numpy.ndarray:
        ...
    @property
    def z_data(self) -> int:
        ...
    @property
    def z_view(self) -> numpy.ndarray:
        ...
class ObservedPlace:
    @property
    def altitude(self) -> float:
        ...
    @property
    def apparent(self) -> tuple[float, float, float]:
        ...
    @property
    def astrometric(self) -> tuple[float, float, float]:
        ...
    @property
    def azimuth(self) -> float:
        ...
    @property
    def body_barycentric(self) -> tuple[float, float, float]:
        ...
    @property
    def declination(self) -> float:
        ...
    @property
    def distance_km(self) -> float:
        ...
    @property
    def hour_angle(self) -> float:
        ...
    @property
    def light_time(self) -> float:
        ...
    @property
    def right_ascension(self) -> float:
        ...
def _marriage_chebyshev_enclosure(coefficients: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], argument: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(7)"], centered: bool) -> tuple[tuple, tuple]:
    """
    Private exact-schedule interval Chebyshev value/derivative recurrence.
    """
def _physical_visibility_resolve_response_weights(band_wavelength_nm: typing.Any, band_differential_magnitude: typing.Any, spectral_bin_start_nm: typing.Any, base_scotopic_to_photopic_ratio: typing.SupportsFloat | typing.SupportsIndex, base_photopic: typing.Any, base_scotopic: typing.Any) -> tuple[float, tuple, tuple]:
    """
    Resolve one doctrine-free physical-visibility response-weight kernel.
    """
def _runtime_avx2_available() -> bool:
    """
    Whether this processor runs the AVX2 paths.
    """
@typing.overload
def angular_separation(a: IEvaluator, b: IEvaluator, observer: IEvaluator, epoch: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Angle between a and b seen from the observer at an epoch, degrees in [0, 180].
    """
@typing.overload
def angular_separation(a: IEvaluator, b: IEvaluator, observer: IEvaluator, epoch: typing.SupportsFloat | typing.SupportsIndex) -> float:
    ...
@typing.overload
def angular_separation(a: Vec3, b: Vec3) -> float:
    ...
def apparent_sidereal_time(jd_ut: typing.SupportsFloat | typing.SupportsIndex, nutation_longitude: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Greenwich apparent sidereal time at a UT1 Julian day from the nutation in longitude and the obliquity (degrees).
    """
def apply_aberration_velocity(xyz: typing.Any, velocity: typing.Any) -> tuple:
    """
    A position (km) aberrated by an observer's velocity (km/day).
    """
def apply_frame_bias(xyz: typing.Any) -> tuple:
    """
    A vector rotated by the frame bias from the ICRS to the J2000 dynamical frame.
    """
def arcus_visionis(mag: typing.SupportsFloat | typing.SupportsIndex, limiting_mag: typing.SupportsFloat | typing.SupportsIndex, extinction_k: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Compute required Arcus Visionis for visibility via Schoch/Ptolemy logic.
    """
def asc_from_armc(armc: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Ecliptic longitude of the ascendant (degrees) from the ARMC, the obliquity and the latitude (degrees).
    """
def ayanamsa(name: str, jd_tt: typing.SupportsFloat | typing.SupportsIndex, reference_longitude: typing.SupportsFloat | typing.SupportsIndex | None = None) -> float:
    """
    The true ayanamsa (degrees, including the nutation in longitude) at a TT Julian day: sidereal longitude = tropical longitude in the true ecliptic and equinox of date minus this. Names: lahiri, fagan_bradley, raman, krishnamurti, yukteshwar (fixed values at a reference epoch carried by the long-term precession of Vondrak et al. 2011; need the registered nutation tables), true_chitra and galactic_center_0sag (need reference_longitude: the apparent longitude of date of Spica, or of the Galactic Centre Sgr A*, which they put at 180 and 240 degrees).
    """
def bin_by_position_angle(pa_deg: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], target_pa_deg: typing.SupportsFloat | typing.SupportsIndex, bin_width_deg: typing.SupportsFloat | typing.SupportsIndex) -> list[int]:
    """
    Bin index of each position angle about a target angle, for bins of a given width (degrees).
    """
def brent_minimize(f: collections.abc.Callable, a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12, max_iter: typing.SupportsInt | typing.SupportsIndex = 100) -> float:
    """
    The abscissa of a local minimum of f in [a, b] by Brent's method.
    """
def brent_root(f: collections.abc.Callable, a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12, max_iter: typing.SupportsInt | typing.SupportsIndex = 100) -> float:
    """
    A root of f in [a, b] by Brent's method (f(a) and f(b) of opposite signs).
    """
def calculate_houses_cusps(armc: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex, asc: typing.SupportsFloat | typing.SupportsIndex, mc: typing.SupportsFloat | typing.SupportsIndex, system: str) -> list:
    """
    The twelve house cusps (ecliptic longitudes, degrees) of a house system given by its one-letter code.
    """
def calendar_from_jd(jd: typing.SupportsFloat | typing.SupportsIndex) -> tuple[int, int, int, float]:
    """
    (year, month, day, hour) of a Julian day (Julian calendar before 1582-10-15, Gregorian after).
    """
def campanus_regio_sin_zenith_distance(dec: typing.SupportsFloat | typing.SupportsIndex, ha: typing.SupportsFloat | typing.SupportsIndex, geo_lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Branch-independent sine of zenith distance for Campanus/Regiomontanus.
    """
def cartesian_to_spherical_bulk(x: collections.abc.Sequence[float] | collections.abc.Buffer, y: collections.abc.Sequence[float] | collections.abc.Buffer, z: collections.abc.Sequence[float] | collections.abc.Buffer) -> tuple:
    """
    (longitudes in (-180, 180], latitudes, radii) of three coordinate columns, degrees.
    """
def compute_placidian_arcs_matrix(points: typing.Any, converse_mode: str = 'T') -> list:
    """
    Compute NxN matrix of Placidian (direct, converse) primary direction arcs with GIL released.
    """
def compute_placidian_pair_arcs(sig: typing.Any, prom: typing.Any, converse_mode: str = 'T') -> tuple:
    """
    Compute Placidian (direct, converse) primary direction arcs for a single pair.
    """
def compute_under_pole_arcs_matrix(points: typing.Any, geo_lat: typing.SupportsFloat | typing.SupportsIndex, method: str) -> list:
    """
    Compute NxN matrix of (direct, converse) primary direction under-pole arcs with GIL released.
    """
def compute_under_pole_pair_arcs(sig: typing.Any, prom: typing.Any, geo_lat: typing.SupportsFloat | typing.SupportsIndex, method: str) -> tuple:
    """
    Compute traditional (direct, converse) primary direction under-pole arcs for a single pair.
    """
def convex_hull_2d(points: collections.abc.Sequence[Point2D]) -> list[Point2D]:
    """
    Convex hull of points in the sky plane, counter-clockwise from the lexicographically smallest.
    """
def cross_product_bulk(x: collections.abc.Sequence[float] | collections.abc.Buffer, y: collections.abc.Sequence[float] | collections.abc.Buffer, z: collections.abc.Sequence[float] | collections.abc.Buffer, reference: Vec3) -> tuple:
    """
    Cross product of each vector of three coordinate columns with a reference vector, as three lists.
    """
def declination_batch(target: IEvaluator, observer: IEvaluator, epochs: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> list:
    """
    Declination of the target seen from the observer at each epoch, degrees.
    """
def dot_product_bulk(x: collections.abc.Sequence[float] | collections.abc.Buffer, y: collections.abc.Sequence[float] | collections.abc.Buffer, z: collections.abc.Sequence[float] | collections.abc.Buffer, reference: Vec3) -> list:
    """
    Dot product of each vector of three coordinate columns with a reference vector.
    """
def earth_rotation_angle(jd_ut: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Earth rotation angle (IAU 2000) at a UT1 Julian day, degrees in [0, 360).
    """
def east_point_from_armc(armc: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Ecliptic longitude of the east point (degrees) from the ARMC and the obliquity (degrees).
    """
def ecliptic_longitude_batch(target: IEvaluator, observer: IEvaluator, epochs: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> list:
    """
    True ecliptic longitude of date of the target seen from the observer at each epoch, degrees in [0, 360).
    """
def ecliptic_to_equatorial(lon_deg: typing.SupportsFloat | typing.SupportsIndex, lat_deg: typing.SupportsFloat | typing.SupportsIndex, obliquity_deg: typing.SupportsFloat | typing.SupportsIndex) -> tuple:
    """
    (right ascension in [0, 360), declination) of an ecliptic longitude and latitude for an obliquity, degrees.
    """
def equatorial_to_ecliptic(ra_deg: typing.SupportsFloat | typing.SupportsIndex, dec_deg: typing.SupportsFloat | typing.SupportsIndex, obliquity_deg: typing.SupportsFloat | typing.SupportsIndex) -> tuple:
    """
    (longitude, latitude) of a right ascension and declination for an obliquity, degrees.
    """
def find_aspects(a: IEvaluator, b: IEvaluator, observer: IEvaluator, aspect: typing.SupportsFloat | typing.SupportsIndex, start: typing.SupportsFloat | typing.SupportsIndex, end: typing.SupportsFloat | typing.SupportsIndex, step: typing.SupportsFloat | typing.SupportsIndex) -> list:
    """
    Epochs in [start, end] where the longitude difference of a and b passes aspect or aspect + 180 degrees.
    """
def find_aspects_to_longitude(target: IEvaluator, observer: IEvaluator, longitude: typing.SupportsFloat | typing.SupportsIndex, aspect: typing.SupportsFloat | typing.SupportsIndex, start: typing.SupportsFloat | typing.SupportsIndex, end: typing.SupportsFloat | typing.SupportsIndex, step: typing.SupportsFloat | typing.SupportsIndex) -> list:
    """
    Epochs in [start, end] where the target's true ecliptic longitude of date passes longitude + aspect (or that + 180 degrees).
    """
def find_conjunctions(a: IEvaluator, b: IEvaluator, observer: IEvaluator, start: typing.SupportsFloat | typing.SupportsIndex, end: typing.SupportsFloat | typing.SupportsIndex, step: typing.SupportsFloat | typing.SupportsIndex) -> list:
    """
    Epochs in [start, end] where the longitude difference of a and b passes 0 or 180 degrees.
    """
def find_extrema(f: collections.abc.Callable, a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, dt: typing.SupportsFloat | typing.SupportsIndex, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12) -> list:
    """
    Extrema of f in [a, b]: a scan of step dt, each bracketed extremum refined by Brent's method.
    """
def find_heliacal_phases(star_eval: IEvaluator, sun_eval: IEvaluator, earth_eval: IEvaluator, jd_ut_start: typing.SupportsFloat | typing.SupportsIndex, jd_ut_end: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex, lon: typing.SupportsFloat | typing.SupportsIndex, arcus_visionis_val: typing.SupportsFloat | typing.SupportsIndex, horizon_deg: typing.SupportsFloat | typing.SupportsIndex, delta_t_jd_ut: collections.abc.Sequence[float] | collections.abc.Buffer, delta_t_seconds: collections.abc.Sequence[float] | collections.abc.Buffer) -> HeliacalPhases:
    """
    Heliacal rising, heliacal setting, acronychal rising and cosmic setting of a star by the arcus-visionis rule.
    """
def find_horizon_events(bodies: collections.abc.Sequence[tuple[IEvaluator, typing.SupportsFloat | typing.SupportsIndex, collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]]], earth_eval: IEvaluator, latitude: typing.SupportsFloat | typing.SupportsIndex, longitude: typing.SupportsFloat | typing.SupportsIndex, elevation_m: typing.SupportsFloat | typing.SupportsIndex, start_tt: typing.SupportsFloat | typing.SupportsIndex, end_tt: typing.SupportsFloat | typing.SupportsIndex, table_first_tt: typing.SupportsFloat | typing.SupportsIndex, table_step_days: typing.SupportsFloat | typing.SupportsIndex, delta_t_seconds: collections.abc.Sequence[float] | collections.abc.Buffer, horizon_deg: typing.SupportsFloat | typing.SupportsIndex = -0.5666666666666667) -> list[list[tuple[float, float, int, int, float, float]]]:
    """
    Risings, settings (kind 0, 1), upper transits (2) and crossings of further altitudes of the centre going up or down (3, 4, with the level's index) in [start_tt, end_tt) for each (barycentric evaluator, radius in km, levels in degrees) at a WGS-84 site; the Earth orientation comes from ΔT (seconds) at nodes table_first_tt + i * table_step_days. Rows (jd_tt, jd_ut1, kind, level, azimuth, altitude), degrees.
    """
def find_ingresses(target: IEvaluator, observer: IEvaluator, start: typing.SupportsFloat | typing.SupportsIndex, end: typing.SupportsFloat | typing.SupportsIndex, step: typing.SupportsFloat | typing.SupportsIndex) -> list:
    """
    Epochs in [start, end] where the target's frame longitude passes a multiple of 30 degrees (and of 15, where the fold jumps).
    """
def find_lunar_eclipses(sun: IEvaluator, moon: IEvaluator, jd_start: typing.SupportsFloat | typing.SupportsIndex, jd_end: typing.SupportsFloat | typing.SupportsIndex, r_sun_km: typing.SupportsFloat | typing.SupportsIndex, r_moon_km: typing.SupportsFloat | typing.SupportsIndex, r_earth_km: typing.SupportsFloat | typing.SupportsIndex, dt_days: typing.SupportsFloat | typing.SupportsIndex) -> list[Event]:
    """
    Lunar eclipses (penumbral or deeper) between two TT Julian days, from Sun and Moon evaluators.
    """
def find_lunar_syzygy_candidates(sun: IEvaluator, moon: IEvaluator, jd_start_tt: typing.SupportsFloat | typing.SupportsIndex, jd_end_tt: typing.SupportsFloat | typing.SupportsIndex, max_separation_deg: typing.SupportsFloat | typing.SupportsIndex = 3.0, step_days: typing.SupportsFloat | typing.SupportsIndex = 2.0) -> list:
    """
    Full moons near a node between two TT Julian days: epochs where a lunar eclipse may occur.
    """
def find_occultations(target1: IEvaluator, r1_km: typing.SupportsFloat | typing.SupportsIndex, target2: IEvaluator, r2_km: typing.SupportsFloat | typing.SupportsIndex, observer: IEvaluator, a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, dt: typing.SupportsFloat | typing.SupportsIndex) -> list[OccultationEvent]:
    """
    Occultations of target1 by target2 (radii in km) seen from the observer between epochs a and b.
    """
def find_roots(f: collections.abc.Callable, a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, dt: typing.SupportsFloat | typing.SupportsIndex, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12) -> list:
    """
    Roots of f in [a, b]: sign changes found by a scan of step dt, each refined by Brent's method.
    """
def find_solar_eclipses(sun: IEvaluator, moon: IEvaluator, jd_start: typing.SupportsFloat | typing.SupportsIndex, jd_end: typing.SupportsFloat | typing.SupportsIndex, r_sun_km: typing.SupportsFloat | typing.SupportsIndex, r_moon_km: typing.SupportsFloat | typing.SupportsIndex, dt_days: typing.SupportsFloat | typing.SupportsIndex) -> list[Event]:
    """
    Solar eclipses (geocentric disc overlaps) between two TT Julian days, from Sun and Moon evaluators.
    """
def find_solar_syzygy_candidates(sun: IEvaluator, moon: IEvaluator, jd_start_tt: typing.SupportsFloat | typing.SupportsIndex, jd_end_tt: typing.SupportsFloat | typing.SupportsIndex, max_separation_deg: typing.SupportsFloat | typing.SupportsIndex = 3.0, step_days: typing.SupportsFloat | typing.SupportsIndex = 2.0) -> list:
    """
    New moons near a node between two TT Julian days: epochs where a solar eclipse may occur.
    """
def find_stations(target: IEvaluator, observer: IEvaluator, start: typing.SupportsFloat | typing.SupportsIndex, end: typing.SupportsFloat | typing.SupportsIndex, step: typing.SupportsFloat | typing.SupportsIndex) -> list:
    """
    Epochs in [start, end] where the target's frame longitude speed seen from the observer is zero.
    """
def find_sun_at_alt(sun_eval: IEvaluator, jd_midnight: typing.SupportsFloat | typing.SupportsIndex, lat_deg: typing.SupportsFloat | typing.SupportsIndex, lon_deg: typing.SupportsFloat | typing.SupportsIndex, target_alt: typing.SupportsFloat | typing.SupportsIndex, morning: bool, delta_t: typing.SupportsFloat | typing.SupportsIndex = 64.184, earth_eval: IEvaluator = None) -> typing.Any:
    """
    Solve for JD within a half-day window where the Sun reaches a target altitude.
    """
def geodetic_to_cartesian_wgs84(lon_deg: typing.SupportsFloat | typing.SupportsIndex, lat_deg: typing.SupportsFloat | typing.SupportsIndex, elevation_m: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> Vec3:
    """
    Earth-fixed position (km) of a WGS-84 geodetic longitude, latitude (degrees) and elevation (m).
    """
def greenwich_mean_sidereal_time(jd_ut: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Greenwich mean sidereal time at a UT1 Julian day, degrees in [0, 360).
    """
def harmogram_compute_components(longitudes_deg: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], harmonics: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex], raw_sum: bool) -> list:
    """
    Compute harmonic vector components (amplitude, phase) for a set of ecliptic longitudes. Returns list of (harmonic, amplitude, phase_deg).
    """
def harmogram_intensity_components(harmonic_number: typing.SupportsInt | typing.SupportsIndex, harmonic_start: typing.SupportsInt | typing.SupportsIndex, harmonic_stop: typing.SupportsInt | typing.SupportsIndex, sample_count: typing.SupportsInt | typing.SupportsIndex, orb_mode: str, orb_width_deg: typing.SupportsFloat | typing.SupportsIndex, include_conjunction: bool, orb_scaling_mode: str, gaussian_width_deg: typing.SupportsFloat | typing.SupportsIndex = 0.0, gaussian_fwhm_mode: bool = False) -> tuple[float, list]:
    """
    Sample the intensity orb function and compute its DFT spectrum. Returns (h0_amplitude, [(harmonic, amplitude, phase_deg), ...]).
    """
def harmogram_trace_batch(samples_source_lons: collections.abc.Sequence[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]], samples_target_lons: collections.abc.Sequence[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]], same_source_target: bool, ordered: bool, include_self: bool, raw_sum: bool, h0_contribution: typing.SupportsFloat | typing.SupportsIndex, harmonics: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex], intensity_components: collections.abc.Sequence[tuple[typing.SupportsInt | typing.SupportsIndex, typing.SupportsFloat | typing.SupportsIndex, typing.SupportsFloat | typing.SupportsIndex]]) -> tuple[list, list]:
    """
    Batch ZA-parts Fourier + intensity projection for N time samples, parallelised via OpenMP. Returns (total_strengths[N], sample_components[N][H]) where each component is (harmonic, amplitude, phase_deg).
    """
def heliacal_signed_elongation(star_eval: IEvaluator, sun_eval: IEvaluator, jd_ut: typing.SupportsFloat | typing.SupportsIndex, delta_t: typing.SupportsFloat | typing.SupportsIndex = 64.184, earth_eval: IEvaluator = None, nutation_cache: NutationEpochCache = None) -> float:
    """
    Compute signed ecliptic elongation between star and Sun.
    """
def horner(coeffs: typing.Any, x: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Value at x of the polynomial with the given coefficients (highest degree first).
    """
def jd_utc_to_et_seconds_past_j2000(jd_utc: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Ephemeris time (TDB) in seconds past J2000 of a UTC Julian day, through the installed leap seconds.
    """
def julian_day(year: typing.SupportsInt | typing.SupportsIndex, month: typing.SupportsInt | typing.SupportsIndex, day: typing.SupportsInt | typing.SupportsIndex, hour: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> float:
    """
    Julian day of a calendar date and hour (Julian calendar before 1582-10-15, Gregorian after).
    """
def lagrange_interpolate(x_pts: typing.Any, y_pts: typing.Any, x: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Value at x of the Lagrange polynomial through the points (x_pts, y_pts).
    """
def lexsort_by_bin_and_radius(bin_indices: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex], radius_km: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> list[int]:
    """
    Permutation ordering points by bin, then by radius (NaN radii last within a bin).
    """
def load_naif_lsk(path: str) -> None:
    """
    Installs the leap seconds of a NAIF leap-seconds kernel (text) as the process-wide table.
    """
def load_spk_segment_evaluator(path: str, start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, little_endian: bool, data_type: typing.SupportsInt | typing.SupportsIndex) -> SpkSegmentEvaluator:
    """
    A segment evaluator read from the words start_i to end_i of an SPK file.
    """
def local_lunar_eclipse_contacts(earth: IEvaluator, sun: IEvaluator, moon: IEvaluator, latitude_deg: typing.SupportsFloat | typing.SupportsIndex, longitude_deg: typing.SupportsFloat | typing.SupportsIndex, height_m: typing.SupportsFloat | typing.SupportsIndex, greatest_jd_tt: typing.SupportsFloat | typing.SupportsIndex, delta_t_seconds: typing.SupportsFloat | typing.SupportsIndex, r_sun_km: typing.SupportsFloat | typing.SupportsIndex, r_moon_km: typing.SupportsFloat | typing.SupportsIndex, r_earth_km: typing.SupportsFloat | typing.SupportsIndex, r_shadow_earth_km: typing.SupportsFloat | typing.SupportsIndex, horizon_deg: typing.SupportsFloat | typing.SupportsIndex) -> LocalLunarCircumstances:
    """
    The geocentric contacts p1, u1, u2, u3, u4, p4 (None where there is none) of the lunar eclipse of a greatest phase, with the Moon's altitude at each from a site.
    """
def local_solar_eclipse_circumstances(earth: IEvaluator, sun: IEvaluator, moon: IEvaluator, latitude_deg: typing.SupportsFloat | typing.SupportsIndex, longitude_deg: typing.SupportsFloat | typing.SupportsIndex, height_m: typing.SupportsFloat | typing.SupportsIndex, epoch_jd_tt: typing.SupportsFloat | typing.SupportsIndex, delta_t_seconds: typing.SupportsFloat | typing.SupportsIndex, r_sun_km: typing.SupportsFloat | typing.SupportsIndex, r_moon_km: typing.SupportsFloat | typing.SupportsIndex, horizon_deg: typing.SupportsFloat | typing.SupportsIndex) -> LocalSolarCircumstances | None:
    """
    The solar eclipse near a TT epoch seen from a site (topocentric apparent Sun and Moon from barycentric evaluators read at TT), or None when the discs do not overlap there.
    """
def longitude_difference(a: IEvaluator, b: IEvaluator, observer: IEvaluator, epoch: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Frame longitude of a minus that of b, both seen from the observer at an epoch, degrees in (-180, 180].
    """
def longitude_difference_batch(a: IEvaluator, b: IEvaluator, observer: IEvaluator, epochs: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> list:
    """
    Longitude differences of a and b seen from the observer at each epoch, degrees.
    """
def lonlat_to_vec3(lon_deg: typing.SupportsFloat | typing.SupportsIndex, lat_deg: typing.SupportsFloat | typing.SupportsIndex, dist: typing.SupportsFloat | typing.SupportsIndex = 1.0) -> Vec3:
    """
    Cartesian vector of a longitude, latitude (degrees) and distance.
    """
def mc_from_armc(armc: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Ecliptic longitude of the MC (degrees) from the ARMC and the obliquity (degrees).
    """
def mean_lunar_apogee(jd_tt: typing.SupportsFloat | typing.SupportsIndex) -> tuple[float, float, float]:
    """
    The Moon's mean apogee (Black Moon Lilith) at a TT Julian day: (longitude, latitude, speed) in degrees and degrees of longitude per day, true ecliptic and equinox of date. The apogee of the mean orbit of Simon et al. (1994), carried to the ecliptic with the mean inclination 5.1453964 degrees, plus the nutation in longitude; needs the registered nutation tables.
    """
def mean_lunar_node(jd_tt: typing.SupportsFloat | typing.SupportsIndex) -> tuple[float, float, float]:
    """
    The Moon's mean ascending node at a TT Julian day: (longitude, latitude, speed) in degrees and degrees of longitude per day, true ecliptic and equinox of date (latitude 0). Mean elements of Simon et al. (1994) plus the nutation in longitude; needs the registered nutation tables.
    """
def mean_obliquity_p03(jd_tt: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    IAU 2006 Mean Obliquity (P03 model).
    """
def newton_safe(f: collections.abc.Callable, df: collections.abc.Callable, a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12, max_iter: typing.SupportsInt | typing.SupportsIndex = 100) -> float:
    """
    A root of f in [a, b] by Newton's method with df, kept inside the bracket by bisection.
    """
def normalize_longitude_bulk(lon_deg: collections.abc.Sequence[float] | collections.abc.Buffer) -> list:
    """
    Longitudes reduced to [0, 360) degrees.
    """
def normalize_vectors_bulk(x: collections.abc.Sequence[float] | collections.abc.Buffer, y: collections.abc.Sequence[float] | collections.abc.Buffer, z: collections.abc.Sequence[float] | collections.abc.Buffer) -> tuple:
    """
    Unit vectors of three coordinate columns, as three lists.
    """
def nutation_2000a(jd_tt: typing.SupportsFloat | typing.SupportsIndex) -> tuple[float, float]:
    """
    (nutation in longitude, nutation in obliquity) in degrees at a TT Julian day, from the registered series.
    """
def nutation_2000r06_series_ready() -> bool:
    """
    Whether a nutation series is registered.
    """
def observe_places(bodies: collections.abc.Sequence[IEvaluator], earth_eval: IEvaluator, sun_eval: IEvaluator, jd_tt: typing.SupportsFloat | typing.SupportsIndex, jd_ut1: typing.SupportsFloat | typing.SupportsIndex, site: tuple[typing.SupportsFloat | typing.SupportsIndex, typing.SupportsFloat | typing.SupportsIndex, typing.SupportsFloat | typing.SupportsIndex] | None = None, deflect: bool = True) -> list[ObservedPlace]:
    """
    Apparent places of bodies (barycentric evaluators, ICRS km, TDB) seen from the Earth's centre or from a site (geodetic latitude, east longitude in degrees, elevation in metres; WGS-84) at a TT and UT1 Julian day: light time, the Sun's deflection when `deflect` (not for the Sun itself), aberration, true equator and equinox of date; angles in radians.
    """
def open_pck_kernel(path: str) -> NativePckKernelHandle:
    """
    Opens a binary PCK kernel for orientation angles.
    """
def open_spk_kernel(path: str) -> NativeSpkKernelHandle:
    """
    Opens an SPK kernel for segment positions and evaluators.
    """
def osculating_lunar_points(state: collections.abc.Sequence[float] | collections.abc.Buffer, rotation_matrix: typing.Any, obliquity_deg: typing.SupportsFloat | typing.SupportsIndex, rate_step_days: typing.SupportsFloat | typing.SupportsIndex, rate_minus_state: collections.abc.Sequence[float] | collections.abc.Buffer, rate_minus_rotation_matrix: typing.Any, rate_minus_obliquity_deg: typing.SupportsFloat | typing.SupportsIndex, rate_plus_state: collections.abc.Sequence[float] | collections.abc.Buffer, rate_plus_rotation_matrix: typing.Any, rate_plus_obliquity_deg: typing.SupportsFloat | typing.SupportsIndex) -> tuple[tuple[float, float, float, float], tuple[float, float, float, float]]:
    """
    The Moon's osculating (true) node and osculating apogee from its geocentric state (x, y, z km, vx, vy, vz km/day, kernel ICRF axes), the rotation from those axes to the true equator and equinox of date and the true obliquity (degrees), with the same one step (days) before and after for the speeds. Returns (node, apogee), each (longitude, latitude, distance_km, speed) in the true ecliptic and equinox of date; the node's latitude is 0 and its distance the orbit's radius at the node. Kepler orbit about G(M_earth + M_moon) of JPL DE440; speeds are central differences of the longitudes.
    """
def penumbral_envelope_candidates(shadow_row: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(15)"], before_shadow_row: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(8)"], after_shadow_row: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(8)"]) -> list[PenumbralEnvelopeCandidate]:
    """
    Azimuths where the penumbral envelope between two shadow rows may touch the limb.
    """
def penumbral_lawful_azimuth_interval(shadow_row: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(15)"]) -> list:
    """
    [start, end, full] of the lawful azimuth interval of a shadow row, radians.
    """
def placidian_mundane_arc(sig_f: typing.SupportsFloat | typing.SupportsIndex, prom_ha: typing.SupportsFloat | typing.SupportsIndex, prom_dsa: typing.SupportsFloat | typing.SupportsIndex, prom_nsa: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Direct Placidian mundane primary direction arc in degrees [0, 360).
    """
def placidian_required_ha(f: typing.SupportsFloat | typing.SupportsIndex, dsa: typing.SupportsFloat | typing.SupportsIndex, nsa: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Required hour angle for temporal fraction under Placidian semi-arcs.
    """
def project_onto_plane_bulk(x_in: collections.abc.Sequence[float] | collections.abc.Buffer, y_in: collections.abc.Sequence[float] | collections.abc.Buffer, z_in: collections.abc.Sequence[float] | collections.abc.Buffer, plane_normal: Vec3) -> tuple:
    """
    Projections v - (v.n) n of three coordinate columns onto the plane of the normal n.
    """
def radec_to_vec3(ra_deg: typing.SupportsFloat | typing.SupportsIndex, dec_deg: typing.SupportsFloat | typing.SupportsIndex, dist: typing.SupportsFloat | typing.SupportsIndex = 1.0) -> Vec3:
    """
    Cartesian vector of a right ascension, declination (degrees) and distance.
    """
def ray_hull_intersection(hull: collections.abc.Sequence[Point2D], position_angle_deg: typing.SupportsFloat | typing.SupportsIndex, fallback_radius_km: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Distance from the origin to a convex hull along a position angle (degrees), or the fallback radius.
    """
def read_daf_catalog(path: str) -> dict:
    """
    The file record and segment summaries of a DAF file, as a dictionary.
    """
def read_spk_chebyshev_segment_payload(path: str, start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, little_endian: bool, data_type: typing.SupportsInt | typing.SupportsIndex) -> dict:
    """
    The records of an SPK type 2 or 3 segment read from a file.
    """
def read_spk_type13_segment_payload(path: str, start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, little_endian: bool) -> dict:
    """
    The states, epochs and window size of an SPK type 13 segment read from a file.
    """
def reduce_local_angles(jd_ut: typing.SupportsFloat | typing.SupportsIndex, jd_tt: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex, lon: typing.SupportsFloat | typing.SupportsIndex) -> tuple[float, float, float, float, float, float, float]:
    """
    ARMC, true obliquity, nutation in longitude, MC, ascendant, vertex and east point (degrees) for UT1 and TT Julian days and a place.
    """
def regiomontanus_pole_height(dec: typing.SupportsFloat | typing.SupportsIndex, ha: typing.SupportsFloat | typing.SupportsIndex, geo_lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Pole height in degrees under the Regiomontanus circle of position.
    """
def regiomontanus_under_pole_arc(sig_ra: typing.SupportsFloat | typing.SupportsIndex, sig_dec: typing.SupportsFloat | typing.SupportsIndex, sig_ha: typing.SupportsFloat | typing.SupportsIndex, sig_is_eastern: bool, prom_ra: typing.SupportsFloat | typing.SupportsIndex, prom_dec: typing.SupportsFloat | typing.SupportsIndex, geo_lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Regiomontanus under-pole direct arc in degrees [0, 360).
    """
def rotation_matrix_apply(matrix: typing.Any, vector: typing.Any) -> tuple:
    """
    The product of a 3x3 matrix and a vector.
    """
def rotation_matrix_multiply(a: typing.Any, b: typing.Any) -> tuple[tuple, tuple, tuple]:
    """
    Rows of the product a b of two 3x3 matrices.
    """
def search_heliacal_rising(star_eval: IEvaluator, sun_eval: IEvaluator, jd_start: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex, lon: typing.SupportsFloat | typing.SupportsIndex, arcus_visionis_val: typing.SupportsFloat | typing.SupportsIndex, search_days: typing.SupportsInt | typing.SupportsIndex, delta_t: typing.SupportsFloat | typing.SupportsIndex = 64.184, earth_eval: IEvaluator = None, delta_t_rate_seconds_per_day: typing.SupportsFloat | typing.SupportsIndex = 0.0, nutation_cache: NutationEpochCache = None) -> HeliacalEvent:
    """
    Native fast-path search for star heliacal rising (morning appearance).
    """
def search_heliacal_setting(star_eval: IEvaluator, sun_eval: IEvaluator, jd_start: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex, lon: typing.SupportsFloat | typing.SupportsIndex, arcus_visionis_val: typing.SupportsFloat | typing.SupportsIndex, search_days: typing.SupportsInt | typing.SupportsIndex, delta_t: typing.SupportsFloat | typing.SupportsIndex = 64.184, earth_eval: IEvaluator = None, setting_elongation_threshold: typing.SupportsFloat | typing.SupportsIndex = 12.0, setting_visibility_factor: typing.SupportsFloat | typing.SupportsIndex = 0.5, delta_t_rate_seconds_per_day: typing.SupportsFloat | typing.SupportsIndex = 0.0, nutation_cache: NutationEpochCache = None) -> HeliacalEvent:
    """
    Native fast-path search for star heliacal setting (morning disappearance).
    """
def select_max_radius_per_bin(bin_indices: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex], radius_km: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> MaxPerBin:
    """
    The point of largest radius in each bin, bins in order of first appearance.
    """
def set_nutation_2000a_tables(ls_terms: typing.Any, pl_terms: typing.Any, ls_j0_count: typing.SupportsInt | typing.SupportsIndex, pl_j0_count: typing.SupportsInt | typing.SupportsIndex) -> None:
    """
    Registers the IAU 2000A nutation series (rows in microarcseconds) as the process-wide series.
    """
def solve_light_time(target_ephemeris: collections.abc.Callable, observer_pos: Vec3, t_obs: typing.SupportsFloat | typing.SupportsIndex, initial_tau: typing.SupportsFloat | typing.SupportsIndex = 0.0, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12, max_iter: typing.SupportsInt | typing.SupportsIndex = 10) -> float:
    """
    Light time (days) from a target given by its ephemeris to an observer's position at t_obs.
    """
def spherical_to_cartesian_bulk(lon_deg: collections.abc.Sequence[float] | collections.abc.Buffer, lat_deg: collections.abc.Sequence[float] | collections.abc.Buffer, radius_km: collections.abc.Sequence[float] | collections.abc.Buffer) -> tuple:
    """
    Three coordinate columns (x, y, z) of longitudes, latitudes (degrees) and radii.
    """
def spk_chebyshev_record(coeff_record: typing.Any, s: typing.SupportsFloat | typing.SupportsIndex) -> list:
    """
    Values of R Chebyshev series (coefficients in descending order) at the scaled time s in [-1, 1].
    """
def spk_chebyshev_record_with_derivative(coeff_record: typing.Any, s: typing.SupportsFloat | typing.SupportsIndex, derivative_scale: typing.SupportsFloat | typing.SupportsIndex) -> tuple:
    """
    Values and rates (derivative_scale times d/ds) of R Chebyshev series at s.
    """
def spk_chebyshev_series_bulk_evaluate(coeff_series: typing.Any, record_indices: typing.Any, s_values: typing.Any, derivative_scales: typing.Any, need_rates: bool) -> tuple[list, typing.Any]:
    """
    Values (and rates when need_rates) of many (record, s) pairs of a Chebyshev segment, without the interpreter lock.
    """
def spk_chebyshev_series_record(coefficients: typing.Any, record_index: typing.SupportsInt | typing.SupportsIndex, s: typing.SupportsFloat | typing.SupportsIndex) -> list:
    """
    Values of the R components of one record of a Chebyshev segment at s.
    """
def spk_chebyshev_series_record_with_derivative(coefficients: typing.Any, record_index: typing.SupportsInt | typing.SupportsIndex, s: typing.SupportsFloat | typing.SupportsIndex, derivative_scale: typing.SupportsFloat | typing.SupportsIndex) -> tuple:
    """
    Values and rates of the R components of one record of a Chebyshev segment at s.
    """
def spk_type13_record(epochs: typing.Any, states: typing.Any, window_size: typing.SupportsInt | typing.SupportsIndex, jd: typing.SupportsFloat | typing.SupportsIndex) -> list:
    """
    State at an epoch by Hermite interpolation of type 13 states over a window of nodes.
    """
def target_topocentric_altitude(target_eval: IEvaluator, jd_ut: typing.SupportsFloat | typing.SupportsIndex, lat_deg: typing.SupportsFloat | typing.SupportsIndex, lon_deg: typing.SupportsFloat | typing.SupportsIndex, pressure_mbar: typing.SupportsFloat | typing.SupportsIndex = 1013.25, temperature_c: typing.SupportsFloat | typing.SupportsIndex = 10.0, use_refraction: bool = True, delta_t: typing.SupportsFloat | typing.SupportsIndex = 64.184, earth_eval: IEvaluator = None) -> float:
    """
    Compute topocentric altitude with optional annual aberration via Earth evaluator.
    """
def topocentric_pole_height(ha: typing.SupportsFloat | typing.SupportsIndex, dsa: typing.SupportsFloat | typing.SupportsIndex, nsa: typing.SupportsFloat | typing.SupportsIndex, upper: bool, geo_lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Pole height in degrees under the Topocentric proportional semi-arc law.
    """
def topocentric_under_pole_arc(sig_ra: typing.SupportsFloat | typing.SupportsIndex, sig_dec: typing.SupportsFloat | typing.SupportsIndex, sig_ha: typing.SupportsFloat | typing.SupportsIndex, sig_dsa: typing.SupportsFloat | typing.SupportsIndex, sig_nsa: typing.SupportsFloat | typing.SupportsIndex, sig_upper: bool, sig_is_eastern: bool, prom_ra: typing.SupportsFloat | typing.SupportsIndex, prom_dec: typing.SupportsFloat | typing.SupportsIndex, geo_lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Topocentric under-pole direct arc in degrees [0, 360).
    """
def under_pole_arc_native(sig_ra: typing.SupportsFloat | typing.SupportsIndex, sig_dec: typing.SupportsFloat | typing.SupportsIndex, sig_is_eastern: bool, prom_ra: typing.SupportsFloat | typing.SupportsIndex, prom_dec: typing.SupportsFloat | typing.SupportsIndex, pole_deg: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Direct arc under pole in degrees [0, 360).
    """
def under_pole_w(ra: typing.SupportsFloat | typing.SupportsIndex, dec: typing.SupportsFloat | typing.SupportsIndex, pole_deg: typing.SupportsFloat | typing.SupportsIndex, is_eastern: bool) -> float:
    """
    Oblique ascension/descension under pole height in degrees [0, 360).
    """
def vec3_to_lonlat(v: Vec3) -> tuple:
    """
    (longitude in [0, 360), latitude, distance) of a vector, degrees.
    """
def vec3_to_lonlat_signed(v: Vec3) -> tuple:
    """
    (longitude in (-180, 180], latitude, distance) of a vector, degrees.
    """
def vec3_to_radec(v: Vec3) -> tuple:
    """
    (right ascension in [0, 360), declination, distance) of a vector, degrees.
    """
def vertex_from_armc(armc: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Ecliptic longitude of the vertex (degrees) from the ARMC, the obliquity and the latitude (degrees).
    """
LagrangeEvaluator = Type13Evaluator
